/*
 * Parses number texts in two stages. Normalize trims the text and rewrites each accepted prefix or
 * suffix form into plain decimal or "$" hex text, converting base 2 to decimal itself. ParsePlain
 * then turns that text into the target integer with overflow checks. The raising variants report
 * failure through RaiseError, while StrToIntDefX returns its default. The two BinaryDigits modes
 * differ only in how a character other than 0 or 1 in a base-2 text counts.
 */
#include "framework/NumberText.h"

#include "framework/KvError.h"
#include "framework/TextTrim.h"

#include <limits>
#include <optional>

namespace {

enum class BinaryDigits
{
    // Any character other than '0' counts as 1, so "12b" reads as 3.
    NonZeroIsOne,
    // The digit is the character code minus 48, so "12b" gives 1*2+2 = 4, and a letter such as 'a'
    // adds 49.
    CodeMinus48
};

// Reads a plain number: optional sign, then decimal digits or "$" and hex digits. Hex texts may
// use all bits of the target width, as the platform's own conversion allows.
template <typename T>
std::optional<T> ParsePlain(const QString& text)
{
    using U = std::make_unsigned_t<T>;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    const bool hex = i < text.size() && text[i] == '$';
    if (hex)
        ++i;
    if (i >= text.size())
        return std::nullopt;
    const unsigned base = hex ? 16 : 10;
    // In decimal the magnitude may be one larger when negative, so "-2147483648" fits int32. In
    // hex the whole unsigned range is allowed, so "$FFFFFFFF" gives -1 for int32.
    const U limit = hex ? std::numeric_limits<U>::max()
                        : static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    U value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // This holds value*base+digit <= limit without overflowing U. For int32, "2147483648"
        // fails at the last digit: 214748364 > (2147483647-8)/10 = 214748363.
        if (value > (limit - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    // Unsigned negation wraps, and the cast back yields the two's-complement negative value.
    if (negative)
        value = U(0) - value;
    return static_cast<T>(value);
}

// Applies the prefix and suffix rules; a base-2 text comes back as decimal text, or nullopt
// when it does not fit T.
template <typename T>
std::optional<QString> Normalize(const QString& raw, BinaryDigits digits)
{
    QString s = TrimText(raw);
    if (s.isEmpty())
        return s;
    // Texts starting with "$" or "0x" skip the suffix rules, so "$10b" is the hex number 10B
    // rather than base 2.
    if (s.startsWith('$') || s.startsWith(QLatin1String("0x"))) {
        if (s.startsWith(QLatin1String("0x")))
            s.replace(0, 2, QStringLiteral("$"));
        return s;
    }
    // "0b101" becomes "101b", so one suffix rule handles both base-2 forms.
    if (s.startsWith(QLatin1String("0b")))
        s = s.mid(2) + 'b';
    if (s.endsWith('h')) {
        s.chop(1);
        return '$' + s;
    }
    if (s.endsWith('b')) {
        s.chop(1);
        int64_t value = 0;
        for (QChar ch : s) {
            const int digit =
                digits == BinaryDigits::NonZeroIsOne ? (ch != '0' ? 1 : 0) : int(ch.unicode()) - 48;
            // Thirty-two 1s exceed the int32 maximum and fail here. Under CodeMinus48 a character
            // below '0' adds a negative digit and can push the value below the minimum.
            if (__builtin_mul_overflow(value, 2, &value) || __builtin_add_overflow(value, digit, &value) ||
                value > std::numeric_limits<T>::max() || value < std::numeric_limits<T>::min())
                return std::nullopt;
        }
        return QString::number(static_cast<qint64>(value));
    }
    // Other texts pass through unchanged, and ParsePlain checks the sign and digits. An empty text
    // also reaches ParsePlain, which rejects it.
    return s;
}

[[noreturn]] void RaiseNotInteger(const QString& text)
{
    RaiseError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

int32_t StrToIntX(const QString& text)
{
    const auto norm = Normalize<int32_t>(text, BinaryDigits::NonZeroIsOne);
    if (!norm)
        RaiseNotInteger(text);
    const auto value = ParsePlain<int32_t>(*norm);
    // The message quotes the normalized text, so "0x1G" is reported as '$1G'.
    if (!value)
        RaiseNotInteger(*norm);
    return *value;
}

int32_t StrToIntDefX(const QString& text, int32_t def)
{
    const auto norm = Normalize<int32_t>(text, BinaryDigits::CodeMinus48);
    if (!norm)
        return def;
    return ParsePlain<int32_t>(*norm).value_or(def);
}

int64_t StrToInt64X(const QString& text)
{
    const auto norm = Normalize<int64_t>(text, BinaryDigits::NonZeroIsOne);
    if (!norm)
        RaiseNotInteger(text);
    const auto value = ParsePlain<int64_t>(*norm);
    if (!value)
        RaiseNotInteger(*norm);
    return *value;
}

double StrToFloatX(const QString& text)
{
    QString s = TrimText(text);
    s.replace(',', '.');
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok)
        RaiseError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

QString PadLeft(int64_t value, int width)
{
    return QString::number(value).rightJustified(width, QChar(' '));
}
