#include "framework/Clock.h"

#include <QElapsedTimer>
#include <atomic>
#include <limits>

namespace {

class SystemClock : public Clock
{
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{nullptr};

} // namespace

// The C library looks at the zone file each time it is asked for the local offset, and a local-time
// value asks again for each date, time or text taken from it. So the offset is asked once per
// second of time (per thread; zone changes fall on whole seconds) and the local time is given with
// that offset: the same instant, date and time, at a fraction of the cost.
QDateTime Clock::currentDateTime()
{
    const QDateTime utc = instance().currentDateTimeUtcImpl();
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local int cachedOffset = 0;
    const qint64 ms = utc.toMSecsSinceEpoch();
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != cachedSecond) {
        cachedOffset = utc.toLocalTime().offsetFromUtc();
        cachedSecond = second;
    }
    return utc.toOffsetFromUtc(cachedOffset);
}

QDateTime Clock::currentDateTimeUtc()
{
    return instance().currentDateTimeUtcImpl();
}

qint64 Clock::tickMs()
{
    return instance().tickMsImpl();
}

void Clock::noteRest()
{
    instance().noteRestImpl();
}

QDateTime Clock::currentDateTimeUtcImpl() const
{
    return QDateTime::currentDateTimeUtc();
}

qint64 Clock::tickMsImpl() const
{
    static const QElapsedTimer start = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return start.elapsed();
}

void Clock::setInstance(Clock* clock)
{
    g_clock.store(clock);
}

const Clock& Clock::instance()
{
    const Clock* clock = g_clock.load();
    return clock ? *clock : g_systemClock;
}
