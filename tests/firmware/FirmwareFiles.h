#pragma once

#include "support/TestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The time stamp the tests give their firmware files.
inline const QDateTime kWhen(QDate(2026, 3, 4), QTime(5, 6, 7));

// The folder as the firmware list takes it: its path with a trailing slash.
inline QString Folder(const QTemporaryDir& dir)
{
    return dir.path() + QLatin1Char('/');
}

// Writes a firmware file (or replaces it) and gives it the time stamp when, so that a change is
// seen whatever the file system's time resolution.
inline QString WriteFirmware(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes,
                             const QDateTime& when)
{
    const QString path = WriteFile(dir, name, bytes);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime))
        << path.toStdString();
    return path;
}
