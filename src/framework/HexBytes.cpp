/*
 * Turns hex text into bytes and checks a text's hex length; both share one digit reader that knows
 * only upper-case letters, so each caller handles lower case its own way.
 */
#include "framework/HexBytes.h"

#include "framework/KvError.h"

#include <algorithm>

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

bool IsHexText(const QString& text, qsizetype digits)
{
    // Length is checked first: "0a1B" passes for 4 digits and fails for 3.
    return text.size() == digits && std::all_of(text.begin(), text.end(), [](QChar c) {
               return HexDigit(c) >= 0 || (c.unicode() >= 'a' && c.unicode() <= 'f');
           });
}

int HexToBytes(const QString& text, QByteArray& bytes)
{
    const QString upper = text.toUpper();
    // An odd length returns before bytes is touched, so the caller's array keeps its old contents.
    if (upper.size() % 2 != 0)
        return -1;
    QByteArray out(upper.size() / 2, '\0');
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int hi = HexDigit(upper.at(2 * i));
        const int lo = HexDigit(upper.at(2 * i + 1));
        if (hi < 0 || lo < 0)
            RaiseError(QStringLiteral("'$%1' is not a valid integer value").arg(upper.mid(2 * i, 2)));
        out[i] = static_cast<char>(hi * 16 + lo);
    }
    bytes = out;
    return static_cast<int>(out.size());
}
