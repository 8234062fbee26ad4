#pragma once

#include <QByteArray>
#include <QString>

class QTemporaryDir;

// Whole-file helpers for tests that look at what the code wrote or prepare what it reads.

// The bytes of the file; empty when it cannot be read.
QByteArray ReadBytes(const QString& path);

// The file as UTF-8 text; empty when it cannot be read.
QString ReadText(const QString& path);

// Replaces the file with bytes; false when it cannot be written.
bool WriteBytes(const QString& path, const QByteArray& bytes);

// Writes bytes as the file name in dir and returns its path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
