#pragma once

#include <QByteArray>
#include <QString>

// Text files the program writes are UTF-8 without BOM. Reading accepts a UTF-8 or UTF-16 BOM and
// falls back to Windows-1252 for bytes that are not valid UTF-8, so files from the Windows
// program still read.
QString DecodeTextFile(const QByteArray& bytes);
QByteArray EncodeTextFile(const QString& text);
