#include "framework/Clock.h"

#include <QElapsedTimer>
#include <atomic>

namespace {

class SystemClock : public Clock
{
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{nullptr};

} // namespace

QDateTime Clock::currentDateTime()
{
    return instance().currentDateTimeUtcImpl().toLocalTime();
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
