#include "serial/RxRing.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string PopAll(TRxRing& ring)
{
    std::string out;
    uint8_t b;
    while (ring.Pop(b))
        out += char(b);
    return out;
}

} // namespace

TEST(RxRing, KeepsOrderAcrossTheWrapAndStoresOnlyWhatFits)
{
    TRxRing ring(8);
    EXPECT_EQ(ring.Capacity(), 8u);
    EXPECT_EQ(ring.Push("abcdef", 6), 6u);
    uint8_t b;
    ASSERT_TRUE(ring.Pop(b));
    ASSERT_TRUE(ring.Pop(b));
    EXPECT_EQ(ring.Push("ghijklmn", 8), 4u); // room for 4 only; the write wraps
    EXPECT_EQ(ring.Free(), 0u);
    EXPECT_EQ(PopAll(ring), "cdefghij");
    EXPECT_FALSE(ring.Pop(b));
}

TEST(RxRing, ClearDropsWhatIsQueued)
{
    TRxRing ring(5); // rounded up
    EXPECT_EQ(ring.Capacity(), 8u);
    ring.Push("xyz", 3);
    ring.Clear();
    EXPECT_EQ(ring.Size(), 0u);
    ring.Push("1", 1);
    EXPECT_EQ(PopAll(ring), "1");
}

TEST(RxRing, TakesBlocksInOrderAcrossTheWrap)
{
    TRxRing ring(8);
    uint8_t out[16];
    ring.Push("abcdef", 6);
    EXPECT_EQ(ring.Pop(out, 2), 2u);
    EXPECT_EQ(ring.Push("ghijklmn", 8), 4u);
    ASSERT_EQ(ring.Pop(out, sizeof out), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), "cdefghij");
    EXPECT_EQ(ring.Pop(out, sizeof out), 0u);
}

// The reader thread fills a small ring while two readers take from it at once (the window thread
// and the monitor thread may both read while the link changes hands): every byte is taken exactly
// once.
TEST(RxRing, TwoReadersAtOnceTakeEveryByteOnce)
{
    constexpr int kValues = 251; // prime: the values do not line up with the ring
    constexpr int kBytes = 50000;
    TRxRing ring(16);
    std::atomic<bool> produced{false};
    std::vector<uint8_t> taken[2];
    auto reader = [&](std::vector<uint8_t>& out) {
        uint8_t b;
        for (;;) {
            if (ring.Pop(b))
                out.push_back(b);
            else if (produced.load() && ring.Size() == 0)
                return;
            else
                std::this_thread::yield();
        }
    };
    std::thread first(reader, std::ref(taken[0]));
    std::thread second(reader, std::ref(taken[1]));
    for (int sent = 0; sent < kBytes;) {
        const char chunk[3] = {char(sent % kValues), char((sent + 1) % kValues), char((sent + 2) % kValues)};
        const size_t stored = ring.Push(chunk, std::min(3, kBytes - sent));
        sent += static_cast<int>(stored);
        if (stored == 0)
            std::this_thread::yield();
    }
    produced = true;
    first.join();
    second.join();

    std::vector<int> count(kValues, 0);
    for (const auto& out : taken)
        for (uint8_t b : out)
            ++count[b];
    for (int v = 0; v < kValues; ++v)
        EXPECT_EQ(count[v], kBytes / kValues + (v < kBytes % kValues ? 1 : 0)) << "value " << v;
}
