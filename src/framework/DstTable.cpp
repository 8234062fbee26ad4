/*
 * Builds the table of summer/winter switches once and finds the offset in force at an instant.
 * DstOffset puts a one-entry cache, shared by all threads under a mutex, in front of DstLookup.
 * BuildDstTable builds the table and clears that cache.
 */
#include "framework/DstTable.h"

#include "framework/DayCount.h"

#include <cmath>
#include <mutex>

namespace {

QDate LastSunday(int year, int month)
{
    const QDate last = QDate(year, month, 1).addMonths(1).addDays(-1);
    // A last day that is a Sunday gives 7 % 7 = 0 and stays put. A Wednesday (3) steps back 3
    // days.
    return last.addDays(-(last.dayOfWeek() % 7)); // Qt counts Monday 1 .. Sunday 7
}

double DayNumber(const QDate& date)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

std::mutex g_cacheMutex; // guards the two cache values only
double g_cachedInstant = 0;
double g_cachedOffset = 0;

} // namespace

const QList<TDstRow>& DstTable()
{
    // A function-local static is initialised once, even when several threads call first together.
    static const QList<TDstRow> table = [] {
        QList<TDstRow> rows;
        for (int year = 2001; year <= 2029; ++year) {
            rows.append({LastSunday(year, 3), 2.0 / 24.0});
            rows.append({LastSunday(year, 10), 1.0 / 24.0});
        }
        return rows;
    }();
    return table;
}

double DstLookup(const QDateTime& instant)
{
    const double days = DateTimeToDays(instant);
    const QList<TDstRow>& table = DstTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        // The first row that starts after the instant ends the search; the row before it is the
        // one in force.
        if (DayNumber(table.at(i).date) > days)
            return i == 0 ? 0.0 : table.at(i - 1).offset;
    }
    return 0.0;
}

double DstOffset(const QDateTime& instant)
{
    const double days = DateTimeToDays(instant);
    std::lock_guard lock(g_cacheMutex);
    // Because the cache starts at instant 0, instants within a day of 30 December 1899 get the
    // cached 0 before any lookup.
    if (std::fabs(days - g_cachedInstant) < 1.0)
        return g_cachedOffset;
    g_cachedOffset = DstLookup(instant);
    g_cachedInstant = days;
    return g_cachedOffset;
}

void BuildDstTable()
{
    // Called for its side effect: the table is built now rather than on the first lookup.
    DstTable();
    std::lock_guard lock(g_cacheMutex);
    g_cachedInstant = 0;
    g_cachedOffset = 0;
}
