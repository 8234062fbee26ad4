#pragma once

#include "framework/TextFileEncoding.h"

#include <QByteArray>
#include <QString>

// Text files the program writes are UTF-8 without BOM. Reading accepts a UTF-8 or UTF-16 BOM and
// falls back to Windows-1252 for bytes that are not valid UTF-8, so files from the Windows
// program still read.
// found, when given, receives the encoding the bytes were read in.
QString DecodeTextFile(const QByteArray& bytes, TTextFileEncoding* found = nullptr);
QByteArray EncodeTextFile(const QString& text);
