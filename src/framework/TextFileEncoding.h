#pragma once

#include <QByteArray>
#include <QString>

// Which encoding DecodeTextFile (TextFileCodec.h) found in a file, so that a program that
// rewrites a shared file writes it back the same way.
enum class TTextFileEncoding
{
    Utf8, // no byte-order mark; also what new files get
    Utf8Bom,
    Utf16LE, // with its byte-order mark
    Utf16BE,
    Ansi, // Windows-1252: no mark and not valid UTF-8
};

TTextFileEncoding DetectTextFileEncoding(const QByteArray& bytes);
QByteArray EncodeTextFileAs(const QString& text, TTextFileEncoding encoding);
