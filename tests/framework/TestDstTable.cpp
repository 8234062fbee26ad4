/*
 * Checks the built-in daylight-saving table against an independent weekday formula and checks that
 * each switch applies from midnight of its Sunday. It also tests DstOffset, which keeps its last
 * result for lookups within a day; BuildDstTable empties that cache before each case.
 */
#include "framework/DstTable.h"

#include <gtest/gtest.h>

namespace {

// Day of week by Zeller's congruence, 0 = Saturday, 1 = Sunday, ...; independent of QDate.
int Zeller(int year, int month, int day)
{
    // January and February count as months 13 and 14 of the previous year, so the leap day falls
    // at the end of the counted year.
    if (month < 3) {
        month += 12;
        --year;
    }
    const int k = year % 100;
    const int j = year / 100;
    return (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
}

int LastSundayOf(int year, int month) // both months have 31 days
{
    // Walks back from the 31st until Zeller gives 1, meaning Sunday; this never takes more than
    // six steps.
    int day = 31;
    while (Zeller(year, month, day) != 1)
        --day;
    return day;
}

QDateTime At(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

} // namespace

TEST(DstTable, EveryRowIsALastSundayOfMarchOrOctober)
{
    const QList<TDstRow>& table = DstTable();
    ASSERT_EQ(table.size(), 58);
    for (int year = 2001; year <= 2029; ++year) {
        // The table holds two rows per year: the summer switch at the even index and the winter
        // switch at the odd one.
        const TDstRow& summer = table.at(2 * (year - 2001));
        const TDstRow& winter = table.at(2 * (year - 2001) + 1);
        EXPECT_EQ(summer.date, QDate(year, 3, LastSundayOf(year, 3))) << year;
        EXPECT_DOUBLE_EQ(summer.offset, 2.0 / 24);
        EXPECT_EQ(winter.date, QDate(year, 10, LastSundayOf(year, 10))) << year;
        EXPECT_DOUBLE_EQ(winter.offset, 1.0 / 24);
    }
    EXPECT_EQ(table.first().date, QDate(2001, 3, 25));
    EXPECT_EQ(table.last().date, QDate(2029, 10, 28));
}

TEST(DstTable, EachSwitchTakesEffectAtTheStartOfItsSunday)
{
    const QList<TDstRow>& table = DstTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        const QDateTime start(table.at(i).date, QTime(0, 0));
        // The offset is 0 before the first row and again from the last row on, as it is everywhere
        // outside the table.
        const double before = i == 0 ? 0.0 : table.at(i - 1).offset;
        const double after = i + 1 == table.size() ? 0.0 : table.at(i).offset;
        EXPECT_DOUBLE_EQ(DstLookup(start.addMSecs(-1)), before) << i;
        EXPECT_DOUBLE_EQ(DstLookup(start), after) << i;
    }
}

TEST(DstOffset, Cases)
{
    const struct
    {
        QDateTime instant;
        double expected;
    } cases[] = {
        {At(2016, 3, 27, 12), 2.0 / 24},      {At(2016, 3, 26, 12), 1.0 / 24}, {At(2030, 1, 1), 0.0},
        {At(2029, 10, 27, 23, 59), 2.0 / 24}, {At(2029, 10, 28), 0.0},         {At(2001, 1, 1), 0.0},
        {At(2016, 12, 31, 23, 59), 1.0 / 24},
    };
    for (const auto& c : cases) {
        BuildDstTable(); // empty cache
        EXPECT_DOUBLE_EQ(DstOffset(c.instant), c.expected) << c.instant.toString().toStdString();
    }
}

TEST(DstOffset, ALookupWithinADayOfThePreviousReturnsItsResult)
{
    BuildDstTable();
    EXPECT_DOUBLE_EQ(DstOffset(At(2016, 3, 26, 20)), 1.0 / 24);
    // Within a day of the previous lookup the cached 1/24 comes back even though a switch lies in
    // between; a lookup more than a day later gives 2/24.
    EXPECT_DOUBLE_EQ(DstOffset(At(2016, 3, 27, 10)), 1.0 / 24); // past the switch, but cached
    EXPECT_DOUBLE_EQ(DstOffset(At(2016, 3, 28, 12)), 2.0 / 24);
}
