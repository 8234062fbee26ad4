/*
 * Lets a caller learn a file's encoding and write text back in that same encoding. Each prefix
 * written here is the byte-order mark that DecodeTextFile recognises.
 */
#include "framework/TextFileEncoding.h"

#include "framework/Ansi.h"
#include "framework/TextFileCodec.h"

#include <QStringEncoder>

TTextFileEncoding DetectTextFileEncoding(const QByteArray& bytes)
{
    TTextFileEncoding found = TTextFileEncoding::Utf8;
    // DecodeTextFile assigns found on every path, so the initial Utf8 is always replaced. The
    // decoded text is discarded.
    DecodeTextFile(bytes, &found);
    return found;
}

QByteArray EncodeTextFileAs(const QString& text, TTextFileEncoding encoding)
{
    switch (encoding) {
    case TTextFileEncoding::Utf8:
        // Plain UTF-8 falls through to the final return. That return also covers any value outside
        // the listed enumerators.
        break;
    case TTextFileEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TTextFileEncoding::Utf16LE: {
        QStringEncoder enc(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(enc(text));
    }
    case TTextFileEncoding::Utf16BE: {
        QStringEncoder enc(QStringConverter::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(enc(text));
    }
    case TTextFileEncoding::Ansi:
        return StringToAnsi(text);
    }
    return text.toUtf8();
}
