/*
 * Builds host frames with BuildHostFrame and decodes them with DecodeHostFrame. Each round trip
 * must give back the command, length and data, with a good checksum and a zero fill.
 */
#include "DeviceFrames.h"
#include "framework/KvError.h"
#include "link/HostFrame.h"
#include "link/LinkCodes.h"

#include <gtest/gtest.h>

namespace {

TAesKey LinkKey()
{
    return AesKeyFromBytes(LinkKeyBytes());
}

struct FrameCase
{
    uint8_t C;
    int n;
    int wireSize;
};

class HostFrameSizes : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(HostFrameSizes, FramesDataWithChecksumAndZeroFill)
{
    const FrameCase c = GetParam();
    QByteArray data(c.n, '\0');
    for (int i = 0; i < c.n; ++i)
        data[i] = char(0x80 + i);

    const QByteArray frame = BuildHostFrame(c.C, data, LinkKey());

    EXPECT_EQ(frame.size(), c.wireSize);
    const THostFrame f = DecodeHostFrame(frame);
    EXPECT_EQ(f.C, c.C);
    EXPECT_EQ(f.n, c.n);
    EXPECT_EQ(f.data, data);
    EXPECT_TRUE(f.crcOk);
    EXPECT_TRUE(f.fillZero);
}

// The wire size is 4 head bytes plus n + 6 rounded up to 16. So 10 data bytes give 16 + 4 = 20, 11
// give 32 + 4 = 36, and 516 give 528 + 4 = 532.
INSTANTIATE_TEST_SUITE_P(Commands, HostFrameSizes,
                         ::testing::Values(FrameCase{kCmdIdle, 0, 20}, FrameCase{kCmdConnectAck, 27, 52},
                                           FrameCase{kCmdWriteApp, 516, 532},
                                           // data that just fills a block, and one byte more
                                           FrameCase{0x20, 10, 20}, FrameCase{0x20, 11, 36}));

TEST(HostFrame, DataBeyondTheLengthFieldRaises)
{
    // 0x10000 bytes cannot be stated in the 16-bit length field, whose largest value is 0xFFFF.
    EXPECT_THROW(BuildHostFrame(kCmdWriteApp, QByteArray(0x10000, '\0'), LinkKey()), KvError);
}

} // namespace
