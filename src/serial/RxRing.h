#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The receive ring between the port's reader thread (the one producer) and whoever reads the
// port. No lock: the producer owns fHead, consumers advance fTail with compare-and-swap, so even
// two readers at once never take the same byte.
class TRxRing
{
public:
    explicit TRxRing(size_t capacity); // rounded up to a power of two

    // Producer: stores what fits of data and returns that count.
    size_t Push(const char* data, size_t n);
    size_t Free() const;

    // Consumers.
    bool Pop(uint8_t& b);
    size_t Pop(uint8_t* out, size_t max); // up to max bytes at once; the count taken
    void Clear();
    size_t Size() const;

    size_t Capacity() const { return fBuf.size(); }

private:
    std::vector<uint8_t> fBuf;
    size_t fMask;
    alignas(64) std::atomic<size_t> fHead{0}; // next byte to store
    alignas(64) std::atomic<size_t> fTail{0}; // next byte to take
};
