#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <mutex>

class TComport;

// Lets a reader of a port sleep until the port has received bytes or lost its device (the port's
// receive notice), instead of polling. It takes the port's one receive notice for its lifetime,
// so it serves an owner without a device monitor thread (the companion's capture).
//
// Use: Arm, read everything there is, then Wait; a notice that came after Arm ends the wait at
// once, so nothing that arrived in between is slept over.
//
// Threads: the notice runs on the port's reader thread; Arm and Wait on the reader's. fLock
// (owned here) guards fNoticed only.
class TRxWait
{
public:
    explicit TRxWait(TComport& port);
    ~TRxWait();
    TRxWait(const TRxWait&) = delete;
    TRxWait& operator=(const TRxWait&) = delete;

    void Arm();
    // Waits for a notice since Arm, at most ms milliseconds.
    void Wait(qint64 ms);

private:
    TComport& fPort;
    std::mutex fLock;
    std::condition_variable fWake;
    bool fNoticed = false;
};
