#pragma once

#include <QtGlobal>

// When `kv2907 download --reboot` sends the device's reboot command. A device that is still
// powering up when the port opens misses a command sent at once, and one that has just started
// its text is best not interrupted mid-line; so the command goes out once the line has been quiet
// for kSettleMs (or kMaxSettleMs after the port opened, for a device that never stops talking),
// and once more when no banner came within kRetryMs of it. Times are ticks in milliseconds.
class TRebootSchedule
{
public:
    static constexpr qint64 kSettleMs = 200;
    static constexpr qint64 kMaxSettleMs = 1000;
    static constexpr qint64 kRetryMs = 2000;

    explicit TRebootSchedule(qint64 openedMs) : m_opened(openedMs), m_heard(openedMs) {}

    // A byte came from the device.
    void Heard(qint64 nowMs) { m_heard = nowMs; }
    // The bootloader's banner came: nothing more is sent.
    void BannerSeen() { m_banner = true; }
    // Whether the command goes out now; counts it as sent when it does.
    bool Due(qint64 nowMs);
    int Sent() const { return m_sent; }

private:
    qint64 m_opened;
    qint64 m_heard;
    qint64 m_lastSent = 0;
    int m_sent = 0;
    bool m_banner = false;
};
