#include "CliRunner.h"
#include "link/DeviceFrames.h"
#include "link/LinkCodes.h"
#include "support/TempProgram.h"

#include <gtest/gtest.h>

namespace {

CliRun Decode(const QByteArray& capture, const QStringList& more = {})
{
    return RunCliOn(QStringList{QStringLiteral("decode")} + more, capture);
}

// Text, the banner, the frames a bootloader sends, then text again after the fourth stray byte.
QByteArray Session()
{
    return "hello\r\n" + kLinkBanner + DeviceFrame(DevInfoPayload("2907A1B2C3D4E5F6")) +
           CodeFrame(kDevReady) + DeviceFrame(QByteArray(1, char(kDevError)), -1, true) +
           CodeFrame(kDevError) + CodeFrame(kDevEraseAppReady) + DeviceFrame(DevInfoPayload("29"), 8) +
           CodeFrame(0x7F) + "xyzback\r\n";
}

TEST(CmdDecodeFrames, BannerFramesAndTextAgainInStreamOrder)
{
    TempProgram program; // the default link key
    const CliRun run = Decode(Session());
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // The banner's first bytes are text to the record parser, as in the terminal window: its CR
    // ends a line, "~K" and "~\r" open no record, and "V2907-V4" stays on the open line.
    EXPECT_EQ(run.out, "mon hello\n"
                       "mon \n"
                       "banner\n"
                       "frame 81 DevInfo HWID=2907A1B2C3D4E5F6\n"
                       "frame 83 Ready\n"
                       "frame-bad\n"
                       "frame 82 Error\n"
                       "frame 84 EraseAppReady\n"
                       "frame 81 DevInfo too short\n"
                       "frame 7F\n"
                       "mon V2907-V4back\n");
}

TEST(CmdDecodeFrames, AnotherLinkKeyFailsEveryChecksum)
{
    const CliRun run =
        Decode(kLinkBanner + CodeFrame(kDevReady), {"--link-key", "000102030405060708090A0B0C0D0E0F"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.contains("banner\nframe-bad\n")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("frame 83"));
}

TEST(CmdDecodeFrames, MalformedLinkKeyIsAUsageError)
{
    EXPECT_EQ(Decode({}, {"--link-key", "0102"}).code, 2);
    EXPECT_EQ(Decode({}, {"--link-key"}).code, 2);
}

} // namespace
