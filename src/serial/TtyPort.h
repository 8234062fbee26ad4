#pragma once

#include "serial/PortBackend.h"

// A terminal device (serial adapter, UART, pseudo-terminal) opened non-blocking and held with an
// exclusive flock, so another program that honours the lock sees it as in use.
class TTtyPort : public TPortBackend
{
public:
    // Results of Probe.
    static constexpr int kFree = 0;
    static constexpr int kInUse = 1;
    static constexpr int kAbsent = 2;
    static constexpr int kOther = 3;

    // Raises KvError with the reason (PortOpenFailure) when the device cannot be opened.
    static std::unique_ptr<TPortBackend> Open(const QString& path);
    // Test-opens path and closes it again: kFree, kInUse, kAbsent, or kOther (also: not a terminal).
    // Not being allowed to open it counts as in use, as on the system this program came from.
    static int Probe(const QString& path);
    // As Probe, the system's reason: 0 when free, else the errno of the open, EWOULDBLOCK when
    // another program holds the lock, ENOTTY when it is no terminal.
    static int ProbeError(const QString& path);

    ~TTtyPort() override;

    bool SetLine(int baud, int bits, char parity) override;
    bool SetRate(int baud) override;
    qint64 WaitRead(char* buf, qint64 max) override;
    void WakeReader() override;
    qint64 WaitWrite(const char* data, qint64 len, int timeoutMs) override;
    void Purge(bool in, bool out) override;
    bool SetModemLine(TModemLine line, bool on) override;
    bool GetModemStatus(uint32_t& bits) override;

private:
    TTtyPort(int fd, int wakeFd) : fFd(fd), fWakeFd(wakeFd) {}

    int fFd;
    int fWakeFd; // eventfd that interrupts WaitRead
};
