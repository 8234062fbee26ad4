#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>

enum class TModemLine
{
    Dtr,
    Rts
};

// Modem-status bits as GetPinStates reports them (the serial API's classic modem-status word).
inline constexpr uint32_t MS_CTS_ON = 0x0010;
inline constexpr uint32_t MS_DSR_ON = 0x0020;
inline constexpr uint32_t MS_RING_ON = 0x0040;
inline constexpr uint32_t MS_RLSD_ON = 0x0080;

// One open serial device, as the port object drives it. The Linux terminal device implements it
// (TTtyPort); tests put a device in between that fails on purpose.
//
// Threads: WaitRead runs on the port's reader thread only; WakeReader may be called from any
// thread; everything else runs on the port object's users' threads.
class TPortBackend
{
public:
    virtual ~TPortBackend() = default;

    // Raw line: rate, data bits 5-8, parity 'N', 'E' or 'O', two stop bits, no flow control,
    // no translation of any byte. False when the device refuses.
    virtual bool SetLine(int baud, int bits, char parity) = 0;
    virtual bool SetRate(int baud) = 0;

    // Waits for input and reads what is there: the count read (> 0), 0 when woken by WakeReader,
    // or -1 when the device is gone.
    virtual qint64 WaitRead(char* buf, qint64 max) = 0;
    virtual void WakeReader() = 0;

    // Waits up to timeoutMs until output fits, then writes what fits: the count written (> 0),
    // 0 when nothing could be written in time, or -1 on a failure.
    virtual qint64 WaitWrite(const char* data, qint64 len, int timeoutMs) = 0;

    // Discards pending input and/or output.
    virtual void Purge(bool in, bool out) = 0;

    // False when the device has no such line or refuses (a pseudo-terminal has none).
    virtual bool SetModemLine(TModemLine line, bool on) = 0;
    virtual bool GetModemStatus(uint32_t& bits) = 0;
};

// Opens the device at path for exclusive use; raises KvError with the reason when it cannot be
// opened (a nullptr result counts as a failure without a reason).
using TPortOpener = std::function<std::unique_ptr<TPortBackend>(const QString& path)>;
