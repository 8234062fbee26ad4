/*
 * Converts between QDateTime and a double counting days from 1899-12-30, where the fraction is the
 * time of day. For dates before that day, the fraction is subtracted from the negative day count.
 */
#include "framework/DayCount.h"

#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

} // namespace

double DateTimeToDays(const QDateTime& dt)
{
    const double days = static_cast<double>(kEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the whole days count backwards while the fraction still counts forwards.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime DaysToDateTime(double days)
{
    const double whole = std::trunc(days);
    const double frac = std::fabs(days - whole);
    // Rounding to milliseconds can reach a full day, for example a fraction of 0.9999999999. The
    // excess is then carried into the next day, or the previous one for negative numbers.
    qint64 ms = std::llround(frac * kMsPerDay);
    qint64 dayCount = static_cast<qint64>(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        dayCount += days >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(dayCount), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}
