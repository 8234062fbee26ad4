#pragma once

#include <QDateTime>

// The program's view of time: the local wall clock and a monotonic millisecond tick. Code asks the
// static face; tests install an instance of their own (see tests/support/MockClock.h), so ages,
// prefixes and time-outs are tested without sleeping.
class Clock
{
public:
    virtual ~Clock() = default;

    static QDateTime currentDateTime(); // local time
    static QDateTime currentDateTimeUtc();
    static qint64 tickMs(); // monotonic milliseconds, as a tick count

    // A polling loop calls this each time it has looked at the time and goes to rest until its
    // next turn (its own sleep follows). A test clock counts the rests, so a test shows that a
    // worker saw nothing to do by waiting for its rests instead of sleeping a guessed time.
    static void noteRest();

protected:
    Clock() = default;

    virtual QDateTime currentDateTimeUtcImpl() const;
    virtual qint64 tickMsImpl() const;
    virtual void noteRestImpl() const {}

    // The instance the static face uses; nullptr restores the system clock. Tests swap clocks
    // while no worker thread runs.
    static void setInstance(Clock* clock);
    static const Clock& instance();
};
