/*
 * Whole-file helpers built on QFile. Failures give an empty result or false rather than an error.
 */
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ReadText(const QString& path)
{
    return QString::fromUtf8(ReadBytes(path));
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A write shorter than bytes also counts as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    // The path is returned whether or not the write succeeded.
    WriteBytes(path, bytes);
    return path;
}
