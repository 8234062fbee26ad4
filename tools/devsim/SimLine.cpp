/*
 * Paces the device's output to the host at the line rate with a byte credit that grows with
 * elapsed time. Send queues whole units. Pump turns the elapsed nanoseconds into credit and writes
 * from the front unit until the credit or the units run out, calling the unit-done callback as
 * each unit completes. m_pending counts queued bytes not yet written or lost, and Send, Pump and
 * DropQueued keep it in step. SendNow bypasses the queue, and ReadInput and WaitInput serve the
 * host's input on the same descriptor.
 */
#include "SimLine.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

TSimLine::TSimLine(int fd, int baud, TUnitDone unitDone)
    : m_fd(fd), m_bytesPerSecond(std::max(1, baud / 10)), m_unitDone(std::move(unitDone))
{
    m_clock.start();
    // The baseline for the first Pump's elapsed time.
    m_lastNs = m_clock.nsecsElapsed();
}

void TSimLine::Send(const QByteArray& bytes, const QString& report, bool record)
{
    if (bytes.isEmpty())
        return;
    m_units.push_back(TUnit{bytes, report, record});
    m_pending += bytes.size();
}

void TSimLine::DropQueued()
{
    // Pops from the back, so a front unit with some bytes already written is kept. A lone front
    // unit that has not started is dropped too.
    while (m_units.size() > 1 || (m_units.size() == 1 && m_units.front().done == 0)) {
        m_pending -= m_units.back().bytes.size() - m_units.back().done;
        m_units.pop_back();
    }
}

void TSimLine::Pump()
{
    const qint64 now = m_clock.nsecsElapsed();
    const double seconds = (now - m_lastNs) / 1e9;
    m_lastNs = now;
    if (m_units.empty()) {
        m_credit = 0; // an idle line saves up nothing
        return;
    }
    // A late timer may catch up a little, as the UART's own FIFO would, but never in a burst.
    const double burst = std::max(64.0, m_bytesPerSecond * 0.02);
    m_credit = std::min(m_credit + seconds * m_bytesPerSecond, burst);

    while (m_credit >= 1 && !m_units.empty()) {
        TUnit& unit = m_units.front();
        const qsizetype n =
            std::min<qsizetype>(static_cast<qsizetype>(m_credit), unit.bytes.size() - unit.done);
        const ssize_t written = ::write(m_fd, unit.bytes.constData() + unit.done, static_cast<size_t>(n));
        const qsizetype ok = written > 0 ? written : 0;
        m_sent += ok;
        // Counts bytes lost to a failed or short write. The unit still advances by the full n.
        m_dropped += n - ok; // the host's side was full: those bytes are lost on the line
        unit.done += n;
        m_pending -= n;
        m_credit -= n;
        if (unit.done == unit.bytes.size()) {
            // Moved out before pop_front so the report and flag outlive the pop, and the callback
            // sees a queue that no longer holds this unit.
            const TUnit done = std::move(unit);
            m_units.pop_front();
            if (m_unitDone)
                m_unitDone(done.report, done.record);
        }
    }
}

void TSimLine::SendNow(const QByteArray& bytes)
{
    const ssize_t written = ::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    const qsizetype ok = written > 0 ? written : 0;
    m_sent += ok;
    m_dropped += bytes.size() - ok;
}

bool TSimLine::WaitInput(qint64 timeoutUs) const
{
    pollfd p{m_fd, POLLIN, 0};
    // Splits microseconds into seconds and nanoseconds: 1500000 us becomes 1 s and 500000000 ns.
    const timespec t{static_cast<time_t>(timeoutUs / 1000000), static_cast<long>(timeoutUs % 1000000) * 1000};
    // A null signal mask keeps the current one. A wait cut short by a signal returns false.
    return ::ppoll(&p, 1, &t, nullptr) > 0 && (p.revents & POLLIN);
}

QByteArray TSimLine::ReadInput()
{
    QByteArray in;
    char buf[4096];
    // Reads until the non-blocking descriptor has nothing left, retrying on EINTR.
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            in.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: nothing more now; EIO: no host has the line open
    }
    return in;
}
