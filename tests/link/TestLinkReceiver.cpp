/*
 * Feeds TLinkReceiver byte by byte and checks both the events it reports to a TEventLog and the
 * state each RxByte returns. In these tests, state 0 is text mode, where only the banner is looked
 * for; 1 waits for a frame; and 5 is returned while a frame is partly in. A good frame is handed
 * on as its block area less 4 checksum bytes, a bad one is reported, and a fourth stray byte
 * returns the receiver to text mode.
 */
#include "DeviceFrames.h"
#include "framework/KvError.h"
#include "link/LinkCodes.h"
#include "link/LinkReceiver.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Records what the receiver reports, one short line per event.
class TEventLog : public TLinkEvents
{
public:
    QStringList events;
    // Makes LinkFrame raise after logging, to show that the error leaves the receiver usable.
    bool raiseOnFrame = false;

    void LinkBanner() override { events << QStringLiteral("banner"); }
    void LinkFrame(const QByteArray& payload) override
    {
        events << QStringLiteral("frame ") + QString::fromLatin1(payload.toHex());
        if (raiseOnFrame)
            RaiseError(QStringLiteral("handler failed"));
    }
    void LinkFrameBad() override { events << QStringLiteral("bad"); }
    void LinkTextAgain(uint8_t b) override
    {
        // Logs the byte as two hex digits, so 'd' becomes "text 64".
        events << QStringLiteral("text %1").arg(b, 2, 16, QLatin1Char('0'));
    }
};

class LinkReceiverTest : public ::testing::Test
{
protected:
    // Feeds bytes and returns the state after the last one.
    int Feed(const QByteArray& bytes)
    {
        // Starts from the current state, so an empty feed returns that state unchanged.
        int state = rx.RxState();
        for (char c : bytes)
            state = rx.RxByte(uint8_t(c));
        return state;
    }

    // Payload as the receiver hands it on: the block area less its checksum.
    static QString PayloadHex(const QByteArray& payload, int L)
    {
        // The block area is L rounded up to 16. For example, L = 22 gives 32, so the payload is
        // padded with zeros to 28 bytes.
        const int N = (L + 15) / 16 * 16;
        return QStringLiteral("frame ") + QString::fromLatin1(payload.leftJustified(N - 4, '\0').toHex());
    }

    TEventLog log;
    TLinkReceiver rx{log, AesKeyFromBytes(LinkKeyBytes())};
};

TEST_F(LinkReceiverTest, BannerSwitchesToFramedModeOnItsLastByte)
{
    // Everything before the banner's last byte leaves the receiver in text mode with no event; the
    // last byte completes the banner.
    EXPECT_EQ(Feed("boot text" + kLinkBanner.left(14)), 0);
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(rx.RxByte('\n'), 1);
    EXPECT_EQ(log.events, QStringList{"banner"});
}

TEST_F(LinkReceiverTest, FrameWithGoodChecksumIsHandedOnAndBadOneDropped)
{
    Feed(kLinkBanner);
    const QByteArray payload = DevInfoPayload("0123456789ABCDEF");
    EXPECT_EQ(Feed(DeviceFrame(payload)), 1);
    // The extra arguments make the same frame fail its checksum, so only "bad" is logged for it.
    EXPECT_EQ(Feed(DeviceFrame(payload, -1, true)), 1);
    EXPECT_EQ(log.events, (QStringList{"banner", PayloadHex(payload, 22), "bad"}));
}

struct LengthCase
{
    int L;
    int blockArea;
};

class LinkReceiverLength : public LinkReceiverTest, public ::testing::WithParamInterface<LengthCase>
{
};

// The frame is 4 head bytes plus the block area. Up to its last byte the receiver stays at 5, and
// that last byte completes the frame.
TEST_P(LinkReceiverLength, WaitsForTheLengthRoundedUpToSixteen)
{
    const LengthCase c = GetParam();
    Feed(kLinkBanner);
    const QByteArray frame = DeviceFrame(QByteArray(1, char(kDevReady)), c.L);
    ASSERT_EQ(frame.size(), 4 + c.blockArea);

    EXPECT_EQ(Feed(frame.chopped(1)), 5);
    EXPECT_EQ(Feed(frame.right(1)), 1);
    EXPECT_EQ(log.events.last(), PayloadHex(QByteArray(1, char(kDevReady)), c.L));
}

INSTANTIATE_TEST_SUITE_P(Fields, LinkReceiverLength,
                         ::testing::Values(LengthCase{20, 32}, LengthCase{16, 16}, LengthCase{1, 16}));

TEST_F(LinkReceiverTest, LengthZeroDropsTheFrame)
{
    Feed(kLinkBanner);
    // A head stating length 0 is dropped at once: the state stays 1 and no event is logged.
    EXPECT_EQ(Feed(QByteArray("\x08\x0C\x00\x00", 4)), 1);
    EXPECT_EQ(log.events, QStringList{"banner"});
    // The next frame is received as usual.
    Feed(CodeFrame(kDevReady));
    EXPECT_EQ(log.events.size(), 2);
}

TEST_F(LinkReceiverTest, ThreeStrayBytesAreIgnoredAndTheFourthIsText)
{
    Feed(kLinkBanner);
    Feed(CodeFrame(kDevReady));
    // Three stray bytes keep framed mode. The fourth, 'd', switches to text and is reported.
    EXPECT_EQ(Feed("abc"), 1);
    EXPECT_EQ(rx.RxByte('d'), 0);
    EXPECT_EQ(log.events.last(), "text 64");
    // Text mode: nothing but the banner is looked for.
    EXPECT_EQ(Feed(CodeFrame(kDevReady)), 0);
    EXPECT_EQ(log.events.size(), 3);
}

TEST_F(LinkReceiverTest, StraysRightAfterTheBannerAreToleratedToo)
{
    Feed(kLinkBanner);
    Feed("xyz");
    Feed(CodeFrame(kDevReady));
    EXPECT_EQ(log.events.size(), 2);
    EXPECT_EQ(rx.RxState(), 1);
}

TEST_F(LinkReceiverTest, BytesBetweenTheSyncBytesAreIgnored)
{
    Feed(kLinkBanner);
    const QByteArray frame = CodeFrame(kDevError);
    // The five inserted bytes come after the first sync byte and are skipped, so the frame still
    // decodes with length 5 and a 12-byte payload.
    Feed(frame.left(1) + QByteArray("\x08\x55\xAA\x00\x01", 5) + frame.mid(1));
    EXPECT_EQ(log.events.last(), PayloadHex(QByteArray(1, char(kDevError)), 5));
}

TEST_F(LinkReceiverTest, BannerInsideAFrameAbandonsItAndRestartsTheLink)
{
    Feed(kLinkBanner);
    const QByteArray frame = DeviceFrame(DevInfoPayload("0123456789ABCDEF"));
    // The first 20 bytes of the frame leave the receiver inside it.
    EXPECT_EQ(Feed(frame.left(20)), 5);
    EXPECT_EQ(Feed(kLinkBanner), 1);
    EXPECT_EQ(log.events, (QStringList{"banner", "banner"}));
    Feed(CodeFrame(kDevReady));
    EXPECT_EQ(log.events.size(), 3);
}

TEST_F(LinkReceiverTest, HandlerErrorTravelsOnAndTheReceiverWaitsForTheNextFrame)
{
    Feed(kLinkBanner);
    log.raiseOnFrame = true;
    EXPECT_THROW(Feed(CodeFrame(kDevReady)), KvError);
    // The handler's error passes out of RxByte, yet the receiver is already back at 1.
    EXPECT_EQ(rx.RxState(), 1);
}

TEST_F(LinkReceiverTest, ToTextModeLeavesFramedMode)
{
    Feed(kLinkBanner);
    Feed(CodeFrame(kDevReady).left(10));
    // ToTextMode drops the partial frame, and the banner is then sought again.
    rx.ToTextMode();
    EXPECT_EQ(rx.RxState(), 0);
    EXPECT_EQ(Feed(kLinkBanner), 1);
}

} // namespace
