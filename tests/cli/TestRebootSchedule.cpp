#include "cli/RebootSchedule.h"

#include <gtest/gtest.h>

namespace {

// Ticks at which the command goes out, stepping the clock by 10 ms up to endMs; heardUntil: the
// device talks until then; bannerAt: the banner comes then (-1: never).
std::vector<qint64> SendTimes(qint64 heardUntil, qint64 bannerAt, qint64 endMs)
{
    TRebootSchedule schedule(0);
    std::vector<qint64> sent;
    for (qint64 now = 0; now <= endMs; now += 10) {
        if (now <= heardUntil)
            schedule.Heard(now);
        if (bannerAt >= 0 && now >= bannerAt)
            schedule.BannerSeen();
        if (schedule.Due(now))
            sent.push_back(now);
    }
    return sent;
}

TEST(RebootSchedule, SentWhenTheLineSettledAndOnceMoreWithoutABanner)
{
    const struct
    {
        const char* what;
        qint64 heardUntil;
        qint64 bannerAt;
        std::vector<qint64> sent;
    } cases[] = {
        {"a quiet line: after the settle time, again after the retry time", -1, -1, {200, 2200}},
        {"talk until 500 ms: once it stopped", 500, -1, {700, 2700}},
        {"a device that never stops: at the latest after a second", 100000, -1, {1000, 3000}},
        {"the banner came: no second command", -1, 600, {200}},
        {"the banner came before the line settled: none", 150, 100, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendTimes(c.heardUntil, c.bannerAt, 10000), c.sent) << c.what;
}

} // namespace
