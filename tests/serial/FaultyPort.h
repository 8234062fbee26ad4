#pragma once

#include "serial/PortBackend.h"
#include "serial/TtyPort.h"

#include <QtGlobal>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

// A terminal device that refuses writes on request and records what was done to its lines.
class TFaultyPort : public TPortBackend
{
public:
    struct Shared
    {
        std::atomic<bool> failWrites{false};
        std::tuple<int, int, char> lastLine; // of SetLine
        std::mutex linesLock;
        std::vector<std::pair<TModemLine, bool>> lines;
        std::thread::id failedWriter; // the thread of the last refused write; under linesLock
    };

    TFaultyPort(std::unique_ptr<TPortBackend> inner, Shared& shared)
        : fInner(std::move(inner)), fShared(shared)
    {
    }

    bool SetLine(int baud, int bits, char parity) override
    {
        fShared.lastLine = {baud, bits, parity};
        return fInner->SetLine(baud, bits, parity);
    }
    bool SetRate(int baud) override { return fInner->SetRate(baud); }
    qint64 WaitRead(char* buf, qint64 max) override { return fInner->WaitRead(buf, max); }
    void WakeReader() override { fInner->WakeReader(); }
    qint64 WaitWrite(const char* data, qint64 len, int timeoutMs) override
    {
        if (!fShared.failWrites)
            return fInner->WaitWrite(data, len, timeoutMs);
        std::lock_guard guard(fShared.linesLock);
        fShared.failedWriter = std::this_thread::get_id();
        return -1;
    }
    void Purge(bool in, bool out) override { fInner->Purge(in, out); }
    bool SetModemLine(TModemLine line, bool on) override
    {
        std::lock_guard guard(fShared.linesLock);
        fShared.lines.emplace_back(line, on);
        return fInner->SetModemLine(line, on);
    }
    bool GetModemStatus(uint32_t& bits) override { return fInner->GetModemStatus(bits); }

private:
    std::unique_ptr<TPortBackend> fInner;
    Shared& fShared;
};

// Opens terminal devices by their path, each behind a TFaultyPort on shared; none when the device
// does not open.
inline TPortOpener FaultyOpener(TFaultyPort::Shared& shared)
{
    return [&shared](const QString& path) -> std::unique_ptr<TPortBackend> {
        auto inner = TTtyPort::Open(path);
        return inner ? std::make_unique<TFaultyPort>(std::move(inner), shared) : nullptr;
    };
}
