#include "serial/RxReader.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr size_t kChunk = 64 * 1024;

// How long the thread lets the system's queue gather bytes while its consumer reads in batches
// of its own. Well below what the system queues (at 1,000,000 baud 4,000 bytes come in this time;
// a tty's buffers take 64 KiB) and well below the window's 100 ms receive timer.
constexpr auto kGather = std::chrono::milliseconds(40);
// A read that brought this much found the system's queue well filled: the line delivers faster
// than a pause would help, so the thread reads on at once.
constexpr qint64 kGatheredEnough = 2048;

} // namespace

TRxReader::TRxReader(TPortBackend& port, TRxRing& ring, TOverflowNotice onOverflow, TDataNotice onData)
    : fPort(port), fRing(ring), fOnOverflow(std::move(onOverflow)), fOnData(std::move(onData)),
      fThread([this] { Run(); })
{
}

TRxReader::~TRxReader()
{
    fStop = true;
    fPort.WakeReader();
    fThread.join();
}

void TRxReader::Run()
{
    std::vector<char> chunk(kChunk);
    bool overflowing = false;
    while (!fStop.load()) {
        // While the ring has room, take no more than fits, so the rest waits in the system's queue.
        const size_t room = fRing.Free();
        const qint64 n =
            fPort.WaitRead(chunk.data(), static_cast<qint64>(room > 0 ? std::min(room, kChunk) : kChunk));
        if (n < 0) {
            fLost.store(true, std::memory_order_release);
            if (fOnData)
                fOnData(); // a reader waiting for data wakes and finds the device gone
            return;
        }
        if (n == 0)
            continue;
        // Bytes still in the ring: the consumer has not taken the last batch, so it reads on a
        // timer of its own (the terminal window's pump) rather than waiting for each piece.
        const bool backlog = fRing.Size() > 0;
        const size_t stored = fRing.Push(chunk.data(), static_cast<size_t>(n));
        if (stored > 0 && fOnData)
            fOnData();
        if (stored == static_cast<size_t>(n)) {
            // The episode ends once the reader has made real room again, not at every byte it
            // takes, so a flood against a slow reader is one report and not one per read.
            if (overflowing && fRing.Free() >= fRing.Capacity() / 2)
                overflowing = false;
            // For such a consumer, waking at every piece the line delivers (hundreds a second)
            // costs more than the bytes; the next read takes what came meanwhile. A consumer
            // that takes bytes as they come (the device link) finds no backlog and no delay.
            if (backlog && n < kGatheredEnough && !fStop.load())
                std::this_thread::sleep_for(kGather);
            continue;
        }
        fLostBytes += static_cast<size_t>(n) - stored;
        if (!overflowing && fOnOverflow)
            fOnOverflow(fLostBytes.load());
        overflowing = true;
    }
}
