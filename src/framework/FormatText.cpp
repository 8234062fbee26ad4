/*
 * Implements a printf-like formatter. FormatText walks the format and parses each conversion into
 * a TConversion: an optional "n:" argument index, the flags "-" and "0", a width, a precision and
 * a type letter. Convert then checks the argument's kind, renders it, lets Digits apply an integer
 * precision, and lets Pad apply the width. Without an index, a conversion takes the argument after
 * the previous one. Every argument must be used, and any malformed, mismatched or unfed conversion
 * raises KvError.
 */
#include "framework/FormatText.h"

#include "framework/KvError.h"

namespace {

struct TConversion
{
    bool left = false;
    bool zero = false;
    // -1 means not written in the format.
    int width = -1;
    int precision = -1;
    QChar type;
    QString text; // as written, for messages
};

[[noreturn]] void Incompatible(const TConversion& c)
{
    throw KvError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(c.text));
}

// Reads decimal digits at i; -1 when there are none. Raises for a number above kMaxFormatWidth.
int ReadNumber(const QString& f, qsizetype& i, qsizetype start)
{
    int value = -1;
    // Only ASCII digits count; isDigit alone also accepts digits from other scripts. The check
    // against kMaxFormatWidth keeps value from overflowing.
    while (i < f.size() && f[i].isDigit() && f[i].unicode() < 128) {
        value = (value < 0 ? 0 : value * 10) + (f[i].unicode() - '0');
        if (value > kMaxFormatWidth)
            throw KvError(QStringLiteral("Width or precision too large in format '%1'")
                              .arg(f.mid(start, i - start + 1)));
        ++i;
    }
    return value;
}

QString Pad(QString body, const TConversion& c, bool numeric)
{
    // Pad only widens and never truncates.
    if (c.width <= body.size())
        return body;
    const qsizetype fill = c.width - body.size();
    if (c.left)
        return body + QString(fill, QLatin1Char(' '));
    if (c.zero && numeric) {
        // The zeros go after a leading minus. "%05d" of -42 gives "-0042".
        const qsizetype at = body.startsWith(QLatin1Char('-')) ? 1 : 0;
        return body.insert(at, QString(fill, QLatin1Char('0')));
    }
    return QString(fill, QLatin1Char(' ')) + body;
}

QString Digits(QString digits, int precision)
{
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    // "%.3d" of -7 gives "-007"; a precision not above the digit count changes nothing.
    if (precision > digits.size())
        digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString Convert(const TConversion& c, const TFormatArg& arg)
{
    const char16_t type = c.type.toLower().unicode();
    switch (type) {
    case 'd':
    case 'u':
    case 'x': {
        if (arg.kind() != TFormatArg::Kind::Integer)
            Incompatible(c);
        QString digits;
        if (type == 'x')
            digits = QString::number(arg.asUnsigned(), 16).toUpper();
        else if (type == 'u')
            digits = QString::number(arg.asUnsigned());
        else
            digits = QString::number(arg.integer());
        return Pad(Digits(digits, c.precision), c, true);
    }
    case 's':
        if (arg.kind() != TFormatArg::Kind::Text)
            Incompatible(c);
        // For %s, the precision cuts the text to that many characters before padding.
        return Pad(c.precision >= 0 ? arg.text().left(c.precision) : arg.text(), c, false);
    case 'f':
        if (arg.kind() != TFormatArg::Kind::Float)
            Incompatible(c);
        // Two decimals when no precision is written.
        return Pad(QString::number(arg.real(), 'f', c.precision >= 0 ? c.precision : 2), c, true);
    default:
        Incompatible(c);
    }
}

} // namespace

QString FormatText(const QString& format, const std::vector<TFormatArg>& args)
{
    QString out;
    std::vector<bool> used(args.size(), false);
    size_t next = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar ch = format[i];
        if (ch != QLatin1Char('%')) {
            out.append(ch);
            ++i;
            continue;
        }
        const qsizetype start = i++;
        // "%%" writes one percent sign and takes no argument.
        if (i < format.size() && format[i] == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            ++i;
            continue;
        }
        TConversion c;
        size_t index = next;
        const qsizetype afterPercent = i;
        const int number = ReadNumber(format, i, start);
        // Digits count as an index only when a colon follows. Otherwise parsing rewinds so that
        // "%05d" reads as flag 0 and width 5. The index is zero-based: "%0:s" takes the first
        // argument.
        if (number >= 0 && i < format.size() && format[i] == QLatin1Char(':'))
            index = static_cast<size_t>(number), ++i;
        else
            i = afterPercent;
        // The flags may come in any order and may repeat.
        while (i < format.size() && (format[i] == QLatin1Char('-') || format[i] == QLatin1Char('0'))) {
            (format[i] == QLatin1Char('-') ? c.left : c.zero) = true;
            ++i;
        }
        c.width = ReadNumber(format, i, start);
        if (i < format.size() && format[i] == QLatin1Char('.')) {
            ++i;
            // A dot with no digits gives precision 0.
            c.precision = std::max(ReadNumber(format, i, start), 0);
        }
        // A format ending inside a conversion is reported with the rest of the format as its text.
        if (i >= format.size()) {
            c.text = format.mid(start);
            Incompatible(c);
        }
        c.type = format[i++];
        c.text = format.mid(start, i - start);
        // The type letter is case-insensitive, so "%D" works like "%d".
        const char16_t type = c.type.toLower().unicode();
        if (type != 'd' && type != 'u' && type != 'x' && type != 's' && type != 'f')
            Incompatible(c);
        if (index >= args.size())
            throw KvError(QStringLiteral("No argument for format '%1'").arg(c.text));
        out.append(Convert(c, args[index]));
        used[index] = true;
        // After "%2:d", a plain "%d" takes argument index 3. An argument may be used more than
        // once.
        next = index + 1;
    }
    // With "%1:s %s" and three arguments, index 0 is never used, so this raises "Argument 1 not
    // used".
    for (size_t k = 0; k < used.size(); ++k) {
        if (!used[k])
            throw KvError(QStringLiteral("Argument %1 not used by the format").arg(k + 1));
    }
    return out;
}
