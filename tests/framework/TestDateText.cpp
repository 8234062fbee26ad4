/*
 * Tests the text forms of dates: DateToText and TimeToText fill a pattern from an instant,
 * TextToDate turns text into a day number counted from the day-zero date used by Day below, and
 * DateTimeOrDash shows a dash for any instant less than one second past day zero.
 */
#include "framework/DateText.h"
#include "framework/DayCount.h"

#include <gtest/gtest.h>

namespace {

QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Counts days from the day-zero date, so that date gives 0 and the next day 1, matching what
// TextToDate must return for those texts.
int Day(int y, int mo, int d)
{
    return static_cast<int>(QDate(1899, 12, 30).daysTo(QDate(y, mo, d)));
}

} // namespace

TEST(DateToText, Patterns)
{
    const QDateTime sep16 = At(2016, 9, 16, 10, 23, 45);
    // In "mm mm" only the first name is replaced by the month; the second becomes a single m
    // followed by m, giving "09 9m". An invalid instant prints as the fixed default date.
    const struct
    {
        const char* pattern;
        QDateTime instant;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd", sep16, "2016-09-16"},  {"dd/mm/yyyy", sep16, "16/09/2016"},
        {"yyMMdd", sep16, "160916"},          {"yyyy-MM", sep16, "2016-09"},
        {"DD/MM/JJJJ", sep16, "16/09/2016"},  {"jjmmdd", sep16, "160916"},
        {"d-m-yy", At(2016, 3, 5), "5-3-16"}, {"mm mm", sep16, "09 9m"}, // each name is replaced once only
        {"yyyy", At(999, 1, 1), " 999"},      {"yyyy-mm-dd", QDateTime(), "1980-01-01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateToText(c.pattern, c.instant), c.expected) << c.pattern;
}

TEST(TimeToText, Patterns)
{
    const QDateTime t = At(2016, 9, 16, 10, 23, 45, 5);
    EXPECT_EQ(TimeToText("hh:mm:ss", t), "10:23:45");
    EXPECT_EQ(TimeToText("hhMMss", t), "102345");
    EXPECT_EQ(TimeToText("hh:mm:ss.mmm", t), "10:23:45.005");
    EXPECT_EQ(TimeToText("HH:MM", At(2016, 9, 16, 7, 5)), "07:05");
    EXPECT_EQ(TimeToText("hh:mm:ss", QDateTime()), "00:00:00");
}

TEST(TextToDate, Cases)
{
    // Two-digit years of 80 and above fall in the 1900s, those below 80 in the 2000s; an
    // impossible day, month-first order, an overflowing year, a leading space or empty text all
    // give 0.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        {"25/03/2001", Day(2001, 3, 25)},
        {"2001-03-25", Day(2001, 3, 25)},
        {"1/2/03", Day(2003, 2, 1)},
        {"25.3.2001", Day(2001, 3, 25)},
        {"1/2/80", Day(1980, 2, 1)},
        {"1/2/79", Day(2079, 2, 1)},
        {"5/6/99", Day(1999, 6, 5)},
        {"30/12/1899", 0},
        {"31/12/1899", 1},
        {"", 0},
        {"31/02/2001", 0},
        {"12/31/2001", 0},
        {"abc", 0},
        {"99999999999/1/1", 0},
        {" 1/2/2003", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToDate(c.text), c.expected) << c.text;
}

TEST(DateTimeOrDash, DashUntilOneSecond)
{
    EXPECT_EQ(DateTimeOrDash(QDateTime()), "-");
    EXPECT_EQ(DateTimeOrDash(DaysToDateTime(0)), "-");
    EXPECT_EQ(DateTimeOrDash(DaysToDateTime(0.5 / 86400)), "-");
    EXPECT_EQ(DateTimeOrDash(DaysToDateTime(-1)), "-");
    EXPECT_EQ(DateTimeOrDash(DaysToDateTime(1.0 / 86400)), "30/12/1899 00:00:01");
    EXPECT_EQ(DateTimeOrDash(At(2016, 9, 16, 10, 23, 45)), "16/09/2016 10:23:45");
    EXPECT_EQ(DateTimeOrDash(At(2016, 9, 16)), "16/09/2016");
    EXPECT_EQ(DateTimeOrDash(At(2016, 9, 16, 0, 0, 0, 1)), "16/09/2016 00:00:00");
}
