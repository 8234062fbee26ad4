#pragma once

#include "framework/Clock.h"

#include <atomic>
#include <mutex>

// A clock that stands still until the test moves it. Installed for its lifetime. Worker threads
// (the time and public-IP threads, the monitor thread) may read it while the test moves it:
// install it before such a thread starts and let it go after the thread has ended.
class MockClock : public Clock
{
public:
    explicit MockClock(QDateTime utc = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC),
                       qint64 tick = 1000)
        : m_utc(std::move(utc)), m_tick(tick)
    {
        setInstance(this);
    }
    ~MockClock() override { setInstance(nullptr); }

    void Advance(qint64 ms)
    {
        std::lock_guard lock(m_mutex);
        m_utc = m_utc.addMSecs(ms);
        m_tick += ms;
    }
    void SetUtc(const QDateTime& utc)
    {
        std::lock_guard lock(m_mutex);
        m_utc = utc;
    }

    // How often polling loops have gone to rest (Clock::noteRest) since the clock was installed.
    int Rests() const { return m_rests.load(); }

protected:
    QDateTime currentDateTimeUtcImpl() const override
    {
        std::lock_guard lock(m_mutex);
        return m_utc;
    }
    qint64 tickMsImpl() const override
    {
        std::lock_guard lock(m_mutex);
        return m_tick;
    }
    void noteRestImpl() const override { ++m_rests; }

private:
    mutable std::mutex m_mutex; // guards the two readings below
    QDateTime m_utc;
    qint64 m_tick;
    mutable std::atomic<int> m_rests{0};
};
