/*
 * Checks that a MockClock replaces the time Clock reports while it lives, moves only when
 * advanced, and hands back the system clock when destroyed; local time follows a POSIX TZ rule
 * across a daylight-saving switch.
 */
#include "framework/Clock.h"
#include "support/MockClock.h"

#include <ctime>
#include <gtest/gtest.h>

TEST(Clock, MockReplacesAndRestoresTheSystemClock)
{
    {
        // The second argument starts the tick counter, so after Advance(1000) tickMs reads 500 +
        // 1000 = 1500, and the extra second rolls the date into the next day.
        MockClock clock(QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59), Qt::UTC), 500);
        EXPECT_EQ(Clock::currentDateTimeUtc(), QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59), Qt::UTC));
        clock.Advance(1000);
        EXPECT_EQ(Clock::currentDateTimeUtc().date(), QDate(2020, 3, 1));
        EXPECT_EQ(Clock::tickMs(), 1500);
    }
    // Outside the scope the real clock is back; two seconds of slack cover the time the test
    // itself takes.
    EXPECT_LE(qAbs(Clock::currentDateTimeUtc().secsTo(QDateTime::currentDateTimeUtc())), 2);
}

// Local time keeps to the zone's offset across a change of it, to the second.
TEST(Clock, LocalTimeFollowsADaylightSavingChange)
{
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // tzset makes the C library reread TZ; the second call after restoring keeps later tests in
    // their own zone.
    tzset();
    {
        MockClock clock(QDateTime(QDate(2026, 3, 29), QTime(0, 59, 59, 500), Qt::UTC), 0);
        EXPECT_EQ(Clock::currentDateTime().time(), QTime(1, 59, 59, 500));
        clock.Advance(499);
        EXPECT_EQ(Clock::currentDateTime().time(), QTime(1, 59, 59, 999));
        clock.Advance(1);
        EXPECT_EQ(Clock::currentDateTime().time(), QTime(3, 0));
        EXPECT_EQ(Clock::currentDateTime(), Clock::currentDateTimeUtc()); // the same instant
        EXPECT_EQ(Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                  QStringLiteral("2026-03-29 03:00:00"));
    }
    if (hadTz)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");
    tzset();
}
