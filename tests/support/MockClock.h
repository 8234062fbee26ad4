#pragma once

#include "Clock.h"

// A clock that stands still until the test moves it. Installed for its lifetime.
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
        m_utc = m_utc.addMSecs(ms);
        m_tick += ms;
    }
    void SetUtc(const QDateTime& utc) { m_utc = utc; }

protected:
    QDateTime currentDateTimeUtcImpl() const override { return m_utc; }
    qint64 tickMsImpl() const override { return m_tick; }

private:
    QDateTime m_utc;
    qint64 m_tick;
};
