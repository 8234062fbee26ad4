#include "framework/Clock.h"

#include <QElapsedTimer>

namespace {

class SystemClock : public Clock
{
};

SystemClock g_systemClock;
Clock* g_clock = nullptr;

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
    g_clock = clock;
}

const Clock& Clock::instance()
{
    return g_clock ? *g_clock : g_systemClock;
}
