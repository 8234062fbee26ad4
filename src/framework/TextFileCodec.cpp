/*
 * Decodes file bytes by checking, in order, a UTF-8 BOM, a UTF-16 BOM, strict UTF-8, and finally
 * Windows-1252, and reports which one was used. Writing always produces UTF-8 without a BOM.
 */
#include "framework/TextFileCodec.h"

#include "framework/Ansi.h"

#include <QStringDecoder>

QString DecodeTextFile(const QByteArray& bytes, TTextFileEncoding* found)
{
    TTextFileEncoding unused;
    TTextFileEncoding& encoding = found ? *found : unused;
    const QByteArrayView view(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = TTextFileEncoding::Utf8Bom;
        // The BOM itself is sliced off and not returned as text.
        return QString::fromUtf8(view.sliced(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool le = bytes.startsWith("\xFF\xFE");
        encoding = le ? TTextFileEncoding::Utf16LE : TTextFileEncoding::Utf16BE;
        QStringDecoder dec(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return dec(view.sliced(2));
    }
    // Stateless makes a multi-byte sequence cut off at the end count as an error instead of being
    // held for more input. An empty or pure-ASCII input is valid here and reports Utf8.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        encoding = TTextFileEncoding::Utf8;
        return text;
    }
    encoding = TTextFileEncoding::Ansi;
    text.clear();
    return AnsiToString(bytes);
}

QByteArray EncodeTextFile(const QString& text)
{
    return text.toUtf8();
}
