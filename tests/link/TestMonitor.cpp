/*
 * Runs T2907V4monitor on a pseudo-terminal. The test plays the device at the other end and also
 * pumps the terminal's text side, then checks what the thread writes, what it publishes on the bus
 * and what it leaves as text. Connect activates the thread, sends the banner and takes the
 * ConnectAck. Each good device frame must then get an Idle only after kIdleDelayMs on the mock
 * clock. A download loads an ehx file and sends it in 512-byte WriteApp blocks, one per Ready.
 */
#include "DeviceFrames.h"
#include "EhxImages.h"
#include "bus/BusWatch.h"
#include "link/LinkCodes.h"
#include "link/T2907V4monitor.h"
#include "serial/uKVUartX.h"
#include "support/MockClock.h"
#include "support/Pty.h"
#include "support/TempProgram.h"
#include "support/Wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One bus record: its code, text and colour.
struct TLine
{
    int32_t code;
    QString text;
    uint32_t colour;
    bool operator==(const TLine&) const = default;
};

void PrintTo(const TLine& line, std::ostream* os)
{
    *os << line.code << " \"" << line.text.toStdString() << "\" " << std::hex << line.colour;
}

// The monitor thread on a port whose other end the test plays as the device; the test thread is
// the terminal window's receive pump. The clock stands still until a test moves it, so the delay
// before Idle is seen without waiting for it.
class MonitorTest : public ::testing::Test
{
protected:
    MonitorTest()
    {
        EXPECT_TRUE(pty.Ok());
        EXPECT_TRUE(port.ConnectDevice(pty.Path(), 115200, 8, 'N'));
        mon = MakeKVThread<T2907V4monitor>(&port);
    }
    ~MonitorTest() override
    {
        // The thread goes first, then the port it used, then the message buffers.
        mon.reset();
        port.Disconnect();
        FreeMsgBuffers();
    }

    // The receive pump: every byte the link does not take is text.
    void PumpText()
    {
        uint8_t b;
        // Takes every byte the monitor passed to the text side; the loop ends when none is
        // waiting.
        while (mon->TakeTextByte(b))
            text += char(b);
    }

    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        // Each poll pumps text and drains the bus before testing done, so the condition sees the
        // latest text and records.
        return WaitUntil(
            [&] {
                PumpText();
                bus.Drain();
                return done();
            },
            timeoutMs);
    }

    bool Published(const QString& msg, int timeoutMs = 5000)
    {
        return PumpUntil([&] { return TBusWatch::Count(bus.Records(), msg) > 0; }, timeoutMs);
    }

    // Exactly n bytes the host wrote (fewer after timeoutMs).
    QByteArray Receive(qsizetype n, int timeoutMs = 5000)
    {
        // received keeps bytes already read but not yet handed out, so only the shortfall is read
        // from the pty.
        if (received.size() < n)
            received += pty.Receive(n - received.size(), timeoutMs);
        const QByteArray got = received.left(n);
        received.remove(0, got.size());
        return got;
    }

    // The next frame the host wrote, as the device decodes it.
    THostFrame ReceiveHostFrame(int timeoutMs = 5000)
    {
        const QByteArray head = Receive(4, timeoutMs);
        if (head.size() < 4)
            return {};
        // Head bytes 2 and 3 hold the data length, high byte first. The rest of the frame is n + 6
        // rounded up to 16, so 27 data bytes mean 48 more bytes after the head.
        const int n = (uint8_t(head[2]) << 8) | uint8_t(head[3]);
        return DecodeHostFrame(head + Receive((n + 6 + 15) / 16 * 16, timeoutMs));
    }

    // The thread has taken a whole turn since the call (it rested twice: its writes have reached
    // the terminal) and wrote nothing.
    bool NothingSent()
    {
        const int rests = clock.Rests();
        // Receive with a timeout of 0 only checks for a waiting byte.
        return WaitUntil([&] { return clock.Rests() >= rests + 2; }) && received.isEmpty() &&
               Receive(1, 0).isEmpty();
    }

    // Active, banner seen, ConnectAck received.
    void Connect()
    {
        mon->SetActive(true);
        ASSERT_TRUE(pty.Send(kLinkBanner));
        ASSERT_TRUE(PumpUntil([&] { return mon->ComActive(); }));
        // The ConnectAck must be the host's first frame. The text is cleared so each test sees
        // only its own.
        ASSERT_EQ(ReceiveHostFrame().C, kCmdConnectAck);
        text.clear();
    }

    // Answers the frame the device sent with Idle once the delay has passed, not before.
    void ExpectIdleAfterDelay()
    {
        EXPECT_TRUE(NothingSent());
        // One millisecond short of the delay nothing is sent; the last millisecond brings the
        // Idle.
        clock.Advance(T2907V4monitor::kIdleDelayMs - 1);
        EXPECT_TRUE(NothingSent());
        clock.Advance(1);
        EXPECT_EQ(ReceiveHostFrame().C, kCmdIdle);
    }

    // The link's lines after the base's status lines.
    std::vector<TLine> LinkLines()
    {
        bus.Drain();
        std::vector<TLine> lines;
        // Leaves out the three status lines of the thread base, matched by their exact text.
        for (const TKVMessageRec& r : bus.Records())
            if (r.Msg != "T2907V4monitor is gestart" && r.Msg != "Aktief" && r.Msg != "Niet aktief")
                lines.push_back({r.Code, r.Msg, r.Color});
        return lines;
    }

    QString WriteEhx(uint32_t base, const QByteArray& data)
    {
        return WriteFile(files, QStringLiteral("fw.ehx"), EhxFor(base, data));
    }

    // Requests a download and waits until the image is loaded.
    void Download(const QString& fn)
    {
        mon->DownloadFile(fn);
        // Sending and NothingToSend both mean the file has been loaded.
        ASSERT_TRUE(PumpUntil([&] {
            const TDownloadStatus s = mon->DownloadStatus();
            return s == TDownloadStatus::Sending || s == TDownloadStatus::NothingToSend;
        }));
    }

    MockClock clock; // before the thread starts, after it ends
    TempProgram program;
    QTemporaryDir files;
    TPty pty;
    TBusWatch bus{QStringLiteral("B")};
    TComport port{'A'};
    TKVThreadPtr<T2907V4monitor> mon;
    QByteArray text;     // what the text side received
    QByteArray received; // what the host wrote and the test has not looked at yet
};

TEST_F(MonitorTest, InactiveThreadLetsTheBannerPassAsText)
{
    ASSERT_TRUE(pty.Send(kLinkBanner));
    ASSERT_TRUE(PumpUntil([&] { return text.size() == kLinkBanner.size(); }));
    EXPECT_EQ(text, kLinkBanner);
    EXPECT_FALSE(mon->ComActive());
    EXPECT_TRUE(NothingSent());
}

TEST_F(MonitorTest, BannerSplitOverReadsStartsTheLink)
{
    mon->SetActive(true);
    // "boot" plus 6 banner bytes is 10 text bytes. Splitting the banner means its detection must
    // carry over from one read to the next.
    ASSERT_TRUE(pty.Send("boot" + kLinkBanner.left(6)));
    ASSERT_TRUE(PumpUntil([&] { return text.size() == 10; }));
    ASSERT_TRUE(pty.Send(kLinkBanner.mid(6)));
    ASSERT_TRUE(PumpUntil([&] { return mon->ComActive(); }));

    // A ConnectAck carries 27 data bytes, which gives a 52-byte frame.
    const QByteArray frame = Receive(52);
    EXPECT_EQ(frame.size(), 52);
    const THostFrame f = DecodeHostFrame(frame);
    EXPECT_EQ(f.C, kCmdConnectAck);
    // The data is 27 bytes counting up from 0x80.
    EXPECT_EQ(f.data, QByteArray::fromHex("808182838485868788898A8B8C8D8E8F909192939495969798999A"));
    EXPECT_EQ(text, "boot" + kLinkBanner.left(14)); // all but the banner's last byte are text
    // Before any DevInfo, the ConnectAck publishes an empty HWID and a zero DevEUI.
    const std::vector<TLine> expected = {{0, "Tx: ConnectAck", clBlue},
                                         {kMsgHwidSet, "", clBlack},
                                         {kMsgDevEuiSet, "0000000000000000", clBlack}};
    EXPECT_EQ(LinkLines(), expected);
}

TEST_F(MonitorTest, DevInfoPublishesHwidDevEuiAndLineThenIdle)
{
    Connect();
    ASSERT_TRUE(pty.Send(DeviceFrame(DevInfoPayload("2907A1B2C3D4E5F6"))));
    ASSERT_TRUE(Published("Rx: DevInfo: HWID=2907A1B2C3D4E5F6"));
    ExpectIdleAfterDelay();
    ASSERT_TRUE(Published("Tx: Idle"));

    const std::vector<TLine> lines = LinkLines();
    // Only the last four lines concern the DevInfo and its answer.
    const std::vector<TLine> tail(lines.end() - 4, lines.end());
    const std::vector<TLine> expected = {{kMsgHwidSet, "2907A1B2C3D4E5F6", clBlack},
                                         {kMsgDevEuiSet, "0059AC000014FFFF", clBlack},
                                         {0, "Rx: DevInfo: HWID=2907A1B2C3D4E5F6", clGreen},
                                         {0, "Tx: Idle", clBlue}};
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(mon->HWID(), "2907A1B2C3D4E5F6");
    // The number matches the DevEUI text published above.
    EXPECT_EQ(mon->DevEUI(), 0x0059AC000014FFFF);
}

TEST_F(MonitorTest, ShortDevInfoIsReportedAndAnsweredWithIdle)
{
    Connect();
    // A length of 12 cuts the DevInfo short. That gives a red error line, yet an Idle still
    // follows and HWID stays empty.
    ASSERT_TRUE(pty.Send(DeviceFrame(DevInfoPayload("2907A1"), 12)));
    ASSERT_TRUE(PumpUntil([&] { return LinkLines().back().code == kMsgError; }));
    EXPECT_EQ(LinkLines().back().colour, clRed);
    ExpectIdleAfterDelay();
    EXPECT_EQ(mon->HWID(), "");
}

struct TAnswerCase
{
    uint8_t code;
    QString line; // empty: none
    uint32_t colour;
};

class MonitorAnswers : public MonitorTest, public ::testing::WithParamInterface<TAnswerCase>
{
};

TEST_P(MonitorAnswers, EveryGoodFrameIsAnsweredWithIdleAfterTheDelay)
{
    const TAnswerCase c = GetParam();
    Connect();
    // Counts the lines first, so only those published after the frame are compared.
    const size_t before = LinkLines().size();
    ASSERT_TRUE(pty.Send(CodeFrame(c.code)));
    if (!c.line.isEmpty()) {
        ASSERT_TRUE(Published(c.line));
    }
    ExpectIdleAfterDelay();
    ASSERT_TRUE(Published("Tx: Idle"));
    std::vector<TLine> expected;
    if (!c.line.isEmpty())
        expected.push_back({0, c.line, c.colour});
    expected.push_back({0, "Tx: Idle", clBlue});
    const std::vector<TLine> lines = LinkLines();
    EXPECT_EQ(std::vector<TLine>(lines.begin() + long(before), lines.end()), expected);
}

// Code 0x7F publishes no line but is still answered with Idle.
INSTANTIATE_TEST_SUITE_P(Codes, MonitorAnswers,
                         ::testing::Values(TAnswerCase{kDevError, "Rx: Error", clRed},
                                           TAnswerCase{kDevReady, "Rx: Ready", clGreen},
                                           TAnswerCase{kDevEraseAppReady, "Rx: EraseAppReady", clGreen},
                                           TAnswerCase{0x7F, "", 0}));

TEST_F(MonitorTest, SpoiledFrameIsReportedAndNotAnswered)
{
    Connect();
    ASSERT_TRUE(pty.Send(DeviceFrame(QByteArray(1, char(kDevReady)), -1, true)));
    ASSERT_TRUE(Published("Error in rx message"));
    EXPECT_EQ(LinkLines().back(), (TLine{kMsgError, "Error in rx message", clRed}));
    // Even 1000 ms later nothing is sent: a spoiled frame gets no answer, and the link stays
    // active.
    clock.Advance(1000);
    EXPECT_TRUE(NothingSent());
    EXPECT_TRUE(mon->ComActive());
}

TEST_F(MonitorTest, FourthStrayByteReturnsToTextModeAndTheRestStaysText)
{
    Connect();
    // "abc" is tolerated, then 'd' ends framed mode, so 'd' and all that follows reach the text
    // side: 6 bytes.
    ASSERT_TRUE(pty.Send("abcdefg\r\n"));
    ASSERT_TRUE(PumpUntil([&] { return text.size() == 6; }));
    EXPECT_EQ(text, "defg\r\n");
    EXPECT_FALSE(mon->ComActive());
}

TEST_F(MonitorTest, ThreeStrayBytesKeepTheLink)
{
    Connect();
    ASSERT_TRUE(pty.Send("abc" + CodeFrame(kDevReady)));
    ASSERT_TRUE(Published("Rx: Ready"));
    EXPECT_TRUE(mon->ComActive());
    // Stray bytes taken in framed mode are not passed on as text.
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(MonitorTest, DeactivatingInFramedModeReturnsToTextMode)
{
    Connect();
    mon->SetActive(false);
    EXPECT_FALSE(mon->ComActive());
    ASSERT_TRUE(pty.Send("hello"));
    ASSERT_TRUE(PumpUntil([&] { return text == "hello"; }));
}

TEST_F(MonitorTest, ImageOfTwoBlocksIsSentOnTwoReadiesAndTheThirdGetsIdle)
{
    // 0x400 bytes make two 512-byte blocks, at 0x4000 and 0x4200.
    const QByteArray data = PatternBytes(0x400);
    Connect();
    Download(WriteEhx(0x4000, data));
    for (uint32_t addr : {0x4000u, 0x4200u}) {
        ASSERT_TRUE(pty.Send(CodeFrame(kDevReady)));
        // 4 address bytes plus 512 data bytes give 516, and 4 + (516 + 6 rounded up to 16) = 532.
        const QByteArray frame = Receive(532);
        ASSERT_EQ(frame.size(), 532);
        const THostFrame f = DecodeHostFrame(frame);
        EXPECT_EQ(f.C, kCmdWriteApp);
        // The data starts with the block address as 4 bytes, low byte first.
        EXPECT_EQ(f.data.left(4), Le32(addr));
        EXPECT_EQ(f.data.mid(4), data.mid(addr - 0x4000, 512));
        EXPECT_TRUE(f.crcOk);
    }
    ASSERT_TRUE(pty.Send(CodeFrame(kDevReady)));
    ExpectIdleAfterDelay();
    EXPECT_EQ(mon->DownloadStatus(), TDownloadStatus::Finished);

    QStringList texts;
    for (const TLine& l : LinkLines())
        texts << l.text;
    // From the load's Errors line onward, each block publishes Rx: Ready, Tx: WriteApp and its
    // address in black, and the third Ready gets Idle.
    const QStringList tail = texts.mid(texts.indexOf("Errors 0"));
    EXPECT_EQ(tail, (QStringList{"Errors 0", "Rx: Ready", "Tx: WriteApp", "004000", "Rx: Ready",
                                 "Tx: WriteApp", "004200", "Rx: Ready", "Tx: Idle"}));
    EXPECT_EQ(LinkLines()[size_t(texts.indexOf("004000"))].colour, clBlack);
}

TEST_F(MonitorTest, LastBlockPastTheImageIsFilledAsErasedFlash)
{
    // Data up to 16 bytes before the end of the image (a record ending at the end is dropped).
    const QByteArray data = PatternBytes(0xF0);
    Connect();
    Download(WriteEhx(0x1FD00, data));
    ASSERT_TRUE(pty.Send(CodeFrame(kDevReady)));
    const THostFrame f = ReceiveHostFrame();
    EXPECT_EQ(f.data.left(4), Le32(0x1FD00));
    // The data covers 0x1FD00..0x1FDEF, and the block's other 0x200 - 0xF0 = 0x110 bytes are
    // filled with 0xFF.
    EXPECT_EQ(f.data.mid(4), data + QByteArray(0x110, '\xFF'));
}

TEST_F(MonitorTest, NewRequestReloadsAndRestartsFromItsFirstAddress)
{
    Connect();
    Download(WriteEhx(0x4000, PatternBytes(0x400)));
    ASSERT_TRUE(pty.Send(CodeFrame(kDevReady)));
    EXPECT_EQ(ReceiveHostFrame().data.left(4), Le32(0x4000));

    const QByteArray second = PatternBytes(0x200, 7);
    mon->DownloadFile(WriteFile(files, QStringLiteral("second.ehx"), EhxFor(0x8000, second)));
    // A second "Errors 0" means the new file is loaded, so the next Ready sends from 0x8000
    // instead of going on to 0x4200.
    ASSERT_TRUE(PumpUntil([&] { return TBusWatch::Count(bus.Records(), "Errors 0") == 2; }));
    ASSERT_TRUE(pty.Send(CodeFrame(kDevReady)));
    const THostFrame f = ReceiveHostFrame();
    EXPECT_EQ(f.data.left(4), Le32(0x8000));
    EXPECT_EQ(f.data.mid(4), second);
}

TEST_F(MonitorTest, BannerDropsARunningDownload)
{
    Connect();
    // 0x800 bytes are four blocks, so the download is still running after the first.
    Download(WriteEhx(0, PatternBytes(0x800)));
    ASSERT_TRUE(pty.Send(CodeFrame(kDevReady)));
    EXPECT_EQ(ReceiveHostFrame().C, kCmdWriteApp);
    // Between frames the banner's fourth byte hands the port to the text side, which sees the
    // banner complete.
    ASSERT_TRUE(pty.Send(kLinkBanner));
    ASSERT_TRUE(PumpUntil([&] { return mon->DownloadStatus() == TDownloadStatus::Dropped; }));
    // The banner restarts the link: a new ConnectAck is sent, and the next Ready gets Idle because
    // the download was dropped.
    EXPECT_EQ(ReceiveHostFrame().C, kCmdConnectAck);
    ASSERT_TRUE(pty.Send(CodeFrame(kDevReady)));
    ExpectIdleAfterDelay();
}

TEST_F(MonitorTest, FileOnlyWithEndOfFileSendsNothing)
{
    Connect();
    Download(WriteFile(files, QStringLiteral("eof.ehx"), EofRecord() + "\r\n"));
    EXPECT_EQ(mon->DownloadStatus(), TDownloadStatus::NothingToSend);
    ASSERT_TRUE(pty.Send(CodeFrame(kDevReady)));
    ExpectIdleAfterDelay();
}

TEST_F(MonitorTest, UnreadableFileIsReportedByTheThreadAndStartsNothing)
{
    mon->SetActive(true);
    mon->DownloadFile(files.filePath(QStringLiteral("missing.ehx")));
    // Loading fails inside the thread, which reports it as an error line on the bus.
    ASSERT_TRUE(PumpUntil([&] { return mon->DownloadStatus() == TDownloadStatus::LoadFailed; }));
    ASSERT_TRUE(PumpUntil([&] { return !LinkLines().empty(); }));
    const TLine line = LinkLines().back();
    EXPECT_TRUE(line.text.startsWith("Fout in Thread T2907V4monitor: ")) << line.text.toStdString();
    EXPECT_EQ(line.code, kMsgError);
}

} // namespace
