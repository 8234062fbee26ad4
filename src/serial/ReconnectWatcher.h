#pragma once

#include "serial/PortList.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Looks, on a thread of its own, for the device of a port that went away, until it is back and
// has been reopened. It offers only a port whose device is the same (TPortIdentity::SameDevice:
// the USB serial number where there is one, else the same port path) and that is free; never
// another device.
//
// Threads: one thread of its own, which calls onFound; everything else runs on the owner's
// thread. fLock (owned here) guards fStop only and is never held while onFound runs.
class TReconnectWatcher
{
public:
    // Tries to reopen port; true when it did, which ends the watch. False keeps looking (a
    // device that someone else took for a moment after it appeared).
    using TFound = std::function<bool(const TPortEntry& port)>;

    static constexpr int kPollMs = 200;

    TReconnectWatcher(TPortIdentity wanted, QString portDir, TFound onFound, TSystemRoots roots = {},
                      int pollMs = kPollMs);
    ~TReconnectWatcher(); // stops and waits for the thread; never from within onFound
    TReconnectWatcher(const TReconnectWatcher&) = delete;
    TReconnectWatcher& operator=(const TReconnectWatcher&) = delete;

    const TPortIdentity& Wanted() const { return fWanted; }
    // True once onFound has reopened the port; the thread has then ended its work.
    bool Finished() const { return fFinished.load(); }

    // One look: the free port that holds the wanted device now, if any (number 0 for a device
    // path that is no entry of the port list).
    static std::optional<TPortEntry> FindPort(const TPortIdentity& wanted, const QString& portDir,
                                              const TSystemRoots& roots = {});

private:
    void Run();

    const TPortIdentity fWanted;
    const QString fPortDir;
    const TFound fOnFound;
    const TSystemRoots fRoots;
    const int fPollMs;
    std::mutex fLock;
    std::condition_variable fWake;
    bool fStop = false;
    std::atomic<bool> fFinished{false};
    std::thread fThread;
};
