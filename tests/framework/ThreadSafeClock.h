#pragma once

#include "Clock.h"

#include <mutex>

// A test clock that stands still until moved, like MockClock, but that worker threads (the time
// and public-IP threads) may read while the test moves it. Install it before such a thread
// starts and let it go after the thread has ended.
class ThreadSafeClock : public Clock
{
public:
    explicit ThreadSafeClock(QDateTime utc = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC),
                             qint64 tick = 1000)
        : m_utc(std::move(utc)), m_tick(tick)
    {
        setInstance(this);
    }
    ~ThreadSafeClock() override { setInstance(nullptr); }

    void Advance(qint64 ms)
    {
        std::lock_guard lock(m_mutex);
        m_utc = m_utc.addMSecs(ms);
        m_tick += ms;
    }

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

private:
    mutable std::mutex m_mutex;
    QDateTime m_utc;
    qint64 m_tick;
};
