/*
 * Writes dates and times into the program's patterns and parses day/month/year text into day
 * numbers. Each placeholder is replaced at its first case-insensitive match, in a fixed order. So
 * "dd/mm/yyyy" works just like "DD/MM/YYYY".
 */
#include "framework/DateText.h"

#include "framework/DayCount.h"

namespace {

// Replaces the first occurrence of what, compared without case.
void ReplaceFirst(QString& text, QLatin1String what, const QString& with)
{
    // Case is ignored, so the date's "MM" also matches a lowercase "mm".
    const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, what.size(), with);
}

QString TwoDigits(int value)
{
    // Values outside 0..99 fall back to their plain number, so 7 gives "07" and 123 gives "123".
    if (value < 0 || value > 99)
        return QString::number(value);
    // Built from its two characters: a pane stamps every line with a time.
    const QChar digits[2] = {QChar(u'0' + value / 10), QChar(u'0' + value % 10)};
    return QString(digits, 2);
}

} // namespace

QString DateToText(const QString& pattern, const QDateTime& instant)
{
    QDate date = instant.isValid() ? instant.date() : QDate();
    if (!date.isValid())
        date = QDate(1980, 1, 1);
    // Years below 1000 are padded with spaces, not zeros.
    const QString year = QString::number(date.year()).rightJustified(4, QLatin1Char(' '));

    QString text = pattern;
    ReplaceFirst(text, QLatin1String("YYYY"), year);
    ReplaceFirst(text, QLatin1String("JJJJ"), year);
    // The two-letter forms come before the single letters so that "MM" is not consumed as "M".
    // Example: "DD-MM-YY" for 5 March 2024 gives "05-03-YY", no "M" or "D" is left, then
    // "05-03-24".
    ReplaceFirst(text, QLatin1String("MM"), TwoDigits(date.month()));
    ReplaceFirst(text, QLatin1String("DD"), TwoDigits(date.day()));
    ReplaceFirst(text, QLatin1String("M"), QString::number(date.month()));
    ReplaceFirst(text, QLatin1String("D"), QString::number(date.day()));
    ReplaceFirst(text, QLatin1String("YY"), year.right(2));
    ReplaceFirst(text, QLatin1String("JJ"), year.right(2));
    return text;
}

QString TimeToText(const QString& pattern, const QDateTime& instant)
{
    QTime time = instant.isValid() ? instant.time() : QTime();
    if (!time.isValid())
        time = QTime(0, 0);

    QString text = pattern;
    ReplaceFirst(text, QLatin1String("hh"), TwoDigits(time.hour()));
    ReplaceFirst(text, QLatin1String("mm"), TwoDigits(time.minute()));
    ReplaceFirst(text, QLatin1String("ss"), TwoDigits(time.second()));
    // "mm" for minutes has already replaced its first match, so any "mmm" left afterwards is the
    // milliseconds.
    if (text.contains(QLatin1String("mmm"), Qt::CaseInsensitive))
        ReplaceFirst(text, QLatin1String("mmm"),
                     QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')));
    return text;
}

int TextToDate(const QString& text)
{
    qsizetype pos = 0;
    // Digits up to the first non-digit; missing digits count as 0. Very long numbers are capped,
    // which makes them an impossible date rather than an overflow.
    const auto readNumber = [&]() {
        int value = 0;
        while (pos < text.size() && text.at(pos) >= QLatin1Char('0') && text.at(pos) <= QLatin1Char('9')) {
            // With values capped at 1000000, value * 10 + 9 stays far inside int.
            value = std::min(value * 10 + (text.at(pos).unicode() - '0'), 1000000);
            ++pos;
        }
        return value;
    };
    const int first = readNumber();
    // Exactly one character is skipped as the separator, whatever it is.
    ++pos;
    const int second = readNumber();
    ++pos;
    int third = readNumber();

    // Two-digit years are handled here: 85 becomes 1985, 24 becomes 2024. Empty text reads 0/0/0,
    // the third part becomes year 2000, and month 0 then yields 0.
    if (first < 100 && third < 100)
        third += third >= 80 ? 1900 : 2000;
    // The year is the larger outer part. "05/03/2024" gives year 2024, day 5; "2024-03-05" sets
    // yearFirst, giving the same date.
    const bool yearFirst = third < first;
    const int year = yearFirst ? first : third;
    const int day = yearFirst ? third : first;
    if (year < 1 || year > 9999)
        return 0;
    const QDate date(year, second, day);
    if (!date.isValid())
        return 0;
    return static_cast<int>(QDate(1899, 12, 30).daysTo(date));
}

QString DateTimeOrDash(const QDateTime& instant)
{
    // 1.0 / 86400.0 of a day is one second.
    if (!instant.isValid() || DateTimeToDays(instant) < 1.0 / 86400.0)
        return QStringLiteral("-");
    const QString date = DateToText(QStringLiteral("dd/mm/yyyy"), instant);
    if (instant.time().msecsSinceStartOfDay() == 0)
        return date;
    return date + QLatin1Char(' ') + TimeToText(QStringLiteral("hh:mm:ss"), instant);
}
