#include "serial/RxRing.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace {

// A reader that loses the race for a byte has read its slot all the same (and drops the value),
// while the producer may already store the next lap's byte there. Every slot access is therefore
// atomic; relaxed is enough, since fHead and fTail carry the ordering.
uint8_t LoadSlot(uint8_t& slot)
{
    return std::atomic_ref<uint8_t>(slot).load(std::memory_order_relaxed);
}

void StoreSlot(uint8_t& slot, uint8_t value)
{
    std::atomic_ref<uint8_t>(slot).store(value, std::memory_order_relaxed);
}

} // namespace

TRxRing::TRxRing(size_t capacity) : fBuf(std::bit_ceil(std::max<size_t>(capacity, 2))), fMask(fBuf.size() - 1)
{
}

size_t TRxRing::Push(const char* data, size_t n)
{
    const size_t head = fHead.load(std::memory_order_relaxed);
    const size_t tail = fTail.load(std::memory_order_acquire);
    n = std::min(n, fBuf.size() - (head - tail));
    for (size_t i = 0; i < n; ++i)
        StoreSlot(fBuf[(head + i) & fMask], static_cast<uint8_t>(data[i]));
    fHead.store(head + n, std::memory_order_release);
    return n;
}

size_t TRxRing::Free() const
{
    return fBuf.size() - Size();
}

bool TRxRing::Pop(uint8_t& b)
{
    size_t tail = fTail.load(std::memory_order_relaxed);
    for (;;) {
        if (tail == fHead.load(std::memory_order_acquire))
            return false;
        const uint8_t value = LoadSlot(fBuf[tail & fMask]);
        // A failed exchange means another reader took this byte; the value read is dropped.
        if (fTail.compare_exchange_weak(tail, tail + 1, std::memory_order_acq_rel,
                                        std::memory_order_relaxed)) {
            b = value;
            return true;
        }
    }
}

size_t TRxRing::Pop(uint8_t* out, size_t max)
{
    size_t tail = fTail.load(std::memory_order_relaxed);
    for (;;) {
        const size_t n = std::min(max, fHead.load(std::memory_order_acquire) - tail);
        if (n == 0)
            return 0;
        for (size_t i = 0; i < n; ++i)
            out[i] = LoadSlot(fBuf[(tail + i) & fMask]);
        // As for one byte: a failed exchange means another reader took some of them; copy again.
        if (fTail.compare_exchange_weak(tail, tail + n, std::memory_order_acq_rel, std::memory_order_relaxed))
            return n;
    }
}

void TRxRing::Clear()
{
    // Never moves the tail backwards, should another reader be taking bytes at the same time.
    size_t tail = fTail.load(std::memory_order_relaxed);
    for (;;) {
        const size_t head = fHead.load(std::memory_order_acquire);
        if (tail >= head || fTail.compare_exchange_weak(tail, head, std::memory_order_acq_rel))
            return;
    }
}

size_t TRxRing::Size() const
{
    const size_t tail = fTail.load(std::memory_order_acquire);
    return fHead.load(std::memory_order_acquire) - tail;
}
