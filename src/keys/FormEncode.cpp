/*
 * Form-encodes bytes one at a time: letters, digits and a fixed set of punctuation stay, a space
 * becomes '+', and every other byte is percent-escaped in upper-case hex.
 */
#include "keys/FormEncode.h"

namespace {

bool Kept(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '*':
    case '@':
    case '.':
    case '_':
    case '-':
    case '$':
    case '!':
    case '\'':
    case '(':
    case ')':
        return true;
    default:
        return false;
    }
}

} // namespace

QString FormEncode(QByteArrayView bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    // Three characters per byte covers the case where every byte is escaped.
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (Kept(c)) {
            out.append(QLatin1Char(c));
        } else if (c == ' ') {
            out.append(QLatin1Char('+'));
        } else {
            out.append(QLatin1Char('%'));
            // Example: byte 0x2F becomes "%2F", with the high nibble 2 and the low nibble F.
            out.append(QLatin1Char(hex[b >> 4]));
            out.append(QLatin1Char(hex[b & 0xF]));
        }
    }
    return out;
}
