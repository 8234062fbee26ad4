/*
 * Polls for a lost device on the watcher's thread. The constructor starts that thread in its last
 * initializer, after every field Run reads is set. Run looks once per poll interval, and the
 * destructor stops the thread and joins it.
 */
#include "serial/ReconnectWatcher.h"

#include "serial/TtyPort.h"

#include <chrono>

TReconnectWatcher::TReconnectWatcher(TPortIdentity wanted, QString portDir, TFound onFound,
                                     TSystemRoots roots, int pollMs)
    : fWanted(std::move(wanted)), fPortDir(std::move(portDir)), fOnFound(std::move(onFound)),
      fRoots(std::move(roots)), fPollMs(pollMs), fThread([this] { Run(); })
{
}

TReconnectWatcher::~TReconnectWatcher()
{
    {
        // fStop is set under the lock before notifying, so Run cannot miss the wake between
        // checking its predicate and starting to wait.
        std::lock_guard guard(fLock);
        fStop = true;
    }
    fWake.notify_all();
    fThread.join();
}

std::optional<TPortEntry> TReconnectWatcher::FindPort(const TPortIdentity& wanted, const QString& portDir,
                                                      const TSystemRoots& roots)
{
    // A device known by its USB serial number may come back under another name; anything else
    // only at its own path.
    std::vector<TPortEntry> candidates;
    // Without a serial number, the only candidate is the entry at the wanted path.
    if (wanted.Serial.isEmpty()) {
        for (TPortEntry& port : ExistingPorts(portDir))
            if (port.Path == wanted.PortPath)
                candidates.push_back(std::move(port));
        // A device path given outside the port list: number 0, as it was opened.
        if (candidates.empty())
            candidates.push_back(TPortEntry{0, wanted.PortPath, {}});
    } else {
        candidates = ExistingPorts(portDir);
    }
    for (TPortEntry& port : candidates) {
        port.Identity = ReadPortIdentity(port.Path, portDir, roots);
        // The port must hold the same device and also be free. A port someone else holds is tried
        // again on the next poll.
        if (wanted.SameDevice(port.Identity) && TTtyPort::Probe(port.Path) == TTtyPort::kFree)
            return std::move(port);
    }
    return std::nullopt;
}

void TReconnectWatcher::Run()
{
    std::unique_lock guard(fLock);
    // wait_for returns true only once fStop is set. Each timeout returns false and leads to one
    // look, so the first look comes one poll interval after the start.
    while (!fWake.wait_for(guard, std::chrono::milliseconds(fPollMs), [this] { return fStop; })) {
        // The lock is released for the search and for onFound, so the destructor can set fStop
        // meanwhile. It then waits for the current look in join.
        guard.unlock();
        const std::optional<TPortEntry> port = FindPort(fWanted, fPortDir, fRoots);
        const bool done = port && fOnFound(*port);
        guard.lock();
        // After a successful reopen, the thread ends and makes no further looks.
        if (done) {
            fFinished = true;
            return;
        }
    }
}
