#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <deque>
#include <functional>

// The device's UART towards the host: everything the device sends goes out here, paced at the
// line rate (10 bits a byte). Output is queued in units (a record, a text line) that are never
// interleaved. Writes to the host end never block: bytes the host's side cannot take when their
// time on the line comes are lost and counted, as a receiver overrun loses them.
class TSimLine
{
public:
    // Called when the last byte of a unit has gone out (written or lost), with its report text and
    // whether it was a record.
    using TUnitDone = std::function<void(const QString& report, bool record)>;

    TSimLine(int fd, int baud, TUnitDone unitDone);

    void Send(const QByteArray& bytes, const QString& report = QString(), bool record = false);

    // Forgets the queued units that have not started; the unit on the line finishes.
    void DropQueued();

    // Puts on the line what its rate allows since the last call; call it every few milliseconds.
    void Pump();

    // Writes bytes at once, for a caller that keeps the line's time itself (the bootloader writes
    // each of its outputs when its last byte would have arrived). Only while nothing is queued.
    void SendNow(const QByteArray& bytes);

    // Reads what the host has written, without waiting.
    QByteArray ReadInput();
    // Waits up to timeoutUs for the host to write something; true when it has.
    bool WaitInput(qint64 timeoutUs) const;

    qint64 PendingBytes() const { return m_pending; }
    int BytesPerSecond() const { return m_bytesPerSecond; }
    quint64 SentBytes() const { return m_sent; }
    quint64 DroppedBytes() const { return m_dropped; }

private:
    struct TUnit
    {
        QByteArray bytes;
        QString report;
        bool record = false;
        qsizetype done = 0;
    };

    int m_fd;
    int m_bytesPerSecond;
    TUnitDone m_unitDone;
    std::deque<TUnit> m_units;
    qint64 m_pending = 0;
    double m_credit = 0;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    quint64 m_sent = 0;
    quint64 m_dropped = 0;
};
