#pragma once

#include "serial/PortBackend.h"
#include "serial/RxRing.h"

#include <atomic>
#include <functional>
#include <thread>

// Drains a port's input into the receive ring as soon as bytes arrive, so that a reader that is
// busy for seconds loses nothing. When the ring is full, what arrives is counted as lost and the
// first loss of each overflow episode is reported through onOverflow (on this thread); an episode
// ends when the ring is at most half full again. When the device goes away the thread ends and Lost() says
// so. While the consumer has not yet taken the previous batch (it reads on a timer), the thread
// lets the system's queue gather bytes for a few milliseconds between reads instead of waking for
// every piece the line delivers.
//
// Threads: one thread of its own; it touches only the backend's WaitRead, the ring's producer
// side, the atomics below and the two notices, and takes no lock of its own.
class TRxReader
{
public:
    using TOverflowNotice = std::function<void(uint64_t lostSoFar)>;
    using TDataNotice = std::function<void()>;

    // onData runs after each batch of received bytes has been stored in the ring, and once more
    // when the device goes away.
    TRxReader(TPortBackend& port, TRxRing& ring, TOverflowNotice onOverflow, TDataNotice onData);
    ~TRxReader(); // stops the thread

    bool Lost() const { return fLost.load(std::memory_order_acquire); }
    uint64_t LostBytes() const { return fLostBytes.load(); }

private:
    void Run();

    TPortBackend& fPort;
    TRxRing& fRing;
    TOverflowNotice fOnOverflow;
    TDataNotice fOnData;
    std::atomic<bool> fStop{false};
    std::atomic<bool> fLost{false};
    std::atomic<uint64_t> fLostBytes{0};
    std::thread fThread;
};
