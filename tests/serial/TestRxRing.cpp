#include "serial/RxRing.h"

#include <gtest/gtest.h>
#include <string>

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
