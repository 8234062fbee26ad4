#pragma once

#include "support/TestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
