#include "framework/TextFileEncoding.h"

#include "framework/Ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>

TTextFileEncoding DetectTextFileEncoding(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TTextFileEncoding::Utf8Bom;
    if (bytes.startsWith("\xFF\xFE"))
        return TTextFileEncoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return TTextFileEncoding::Utf16BE;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8(bytes); // decoding happens on conversion to QString
    return utf8.hasError() ? TTextFileEncoding::Ansi : TTextFileEncoding::Utf8;
}

QByteArray EncodeTextFileAs(const QString& text, TTextFileEncoding encoding)
{
    switch (encoding) {
    case TTextFileEncoding::Utf8:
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
