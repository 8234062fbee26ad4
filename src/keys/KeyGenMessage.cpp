/*
 * Turns a key generator's compile-time counter into text by taking off seconds, minutes, hours,
 * 31-day months and 12-month years in turn.
 */
#include "keys/KeyGenMessage.h"

QString CompileDateText(uint32_t t)
{
    const uint32_t second = t % 60;
    t /= 60;
    const uint32_t minute = t % 60;
    t /= 60;
    const uint32_t hour = t % 24;
    t /= 24;
    // Example: t = 2678400 (31 days) gives day 1 of month 2, "2000-02-01 00:00:00".
    const uint32_t day = t % 31 + 1;
    t /= 31;
    const uint32_t month = t % 12 + 1;
    t /= 12;
    const uint32_t year = 2000 + t;
    const auto two = [](uint32_t v) { return QStringLiteral("%1").arg(v, 2, 10, QChar('0')); };
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(year)
        .arg(two(month), two(day), two(hour), two(minute), two(second));
}
