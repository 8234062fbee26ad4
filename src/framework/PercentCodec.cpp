/*
 * Percent-escapes text for list filters and key-server fields and reverses it. Encode and
 * PercentDecode each walk the text once, one character at a time.
 */
#include "framework/PercentCodec.h"

namespace {

bool NeedsEscape(char16_t u, bool space)
{
    // Code 127 and every code above 255 are copied as they are.
    if (u < 32 || (u >= 128 && u <= 255))
        return true;
    if (space && u == ' ')
        return true;
    switch (u) {
    case '"':
    case '%':
    case '*':
    case ',':
    case '.':
    case '/':
    case ':':
    case ';':
    case '=':
    case '[':
    case '\\':
    case ']':
    case '|':
        return true;
    default:
        return false;
    }
}

QString Encode(const QString& text, bool space)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (NeedsEscape(u, space)) {
            out.append('%');
            // An escaped code is never above 255, so two hex digits always hold it.
            out.append(QChar(hex[(u >> 4) & 0xF]));
            out.append(QChar(hex[u & 0xF]));
        } else {
            out.append(ch);
        }
    }
    return out;
}

int HexValue(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QString PercentEncode(const QString& text)
{
    return Encode(text, false);
}

QString PercentEncodeSp(const QString& text)
{
    return Encode(text, true);
}

QString PercentDecode(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both digit positions must exist, so a trailing "%4" is copied as it is.
        if (text.at(i) == '%' && i + 2 < text.size()) {
            const int hi = HexValue(text.at(i + 1));
            const int lo = HexValue(text.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                // "%41" becomes 'A'. On "%zz" the '%' is copied and decoding goes on from the
                // first 'z'.
                out.append(QChar(char16_t(hi * 16 + lo)));
                i += 2;
                continue;
            }
        }
        out.append(text.at(i));
    }
    return out;
}
