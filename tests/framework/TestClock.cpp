#include "framework/Clock.h"
#include "support/MockClock.h"

#include <gtest/gtest.h>

TEST(Clock, MockReplacesAndRestoresTheSystemClock)
{
    {
        MockClock clock(QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59), Qt::UTC), 500);
        EXPECT_EQ(Clock::currentDateTimeUtc(), QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59), Qt::UTC));
        clock.Advance(1000);
        EXPECT_EQ(Clock::currentDateTimeUtc().date(), QDate(2020, 3, 1));
        EXPECT_EQ(Clock::tickMs(), 1500);
    }
    EXPECT_LE(qAbs(Clock::currentDateTimeUtc().secsTo(QDateTime::currentDateTimeUtc())), 2);
}
