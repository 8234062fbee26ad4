#include "PortFolder.h"
#include "framework/MessageBoxHook.h"
#include "serial/FaultyPort.h"
#include "serial/TtyLine.h"

#include <cctype>
#include <termios.h>
#include <thread>
#include <tuple>

namespace {

class ComportIo : public PortFolderTest
{
protected:
    ComportIo() : com3(AddPort(3)) {}

    std::unique_ptr<TComport> OpenCom3(TPortOpener opener = {})
    {
        Store(QStringLiteral("Port"), QStringLiteral("Com3"));
        Store(QStringLiteral("Open"), QStringLiteral("1"));
        Store(QStringLiteral("Baud"), QStringLiteral("1000000"));
        auto port = MakePort(std::move(opener));
        EXPECT_TRUE(port->ComPortIsOpen());
        return port;
    }

    static QByteArray AllByteValues(int times)
    {
        QByteArray bytes;
        for (int t = 0; t < times; ++t)
            for (int b = 0; b < 256; ++b)
                bytes.append(char(b));
        return bytes;
    }

    TPty& com3;
    TFaultyPort::Shared faults;
};

termios SlaveTermios(const TPty& pty)
{
    termios t{};
    tcgetattr(pty.Slave(), &t);
    return t;
}

} // namespace

TEST_F(ComportIo, EveryRateOfTheListIsSet)
{
    TComport port('A');
    Record(port);
    for (const QString& text : TComport::BaudRates()) {
        const int rate = text.toInt();
        ASSERT_TRUE(port.Connect(3, rate, 8, 'n')) << rate;
        EXPECT_EQ(GetTtyRate(com3.Slave()), rate);
        EXPECT_EQ(port.GetCurrentBaudrate(), rate);
        EXPECT_EQ(notices.back(), (Notice{3, rate}));
    }
}

TEST_F(ComportIo, LineIsRawWithTwoStopBits)
{
    TComport port('A');
    ASSERT_TRUE(port.Connect(3, 115200, 8, 'n'));
    const termios t = SlaveTermios(com3);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & PARENB, tcflag_t(0));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT), tcflag_t(0));
    EXPECT_EQ(t.c_oflag & OPOST, tcflag_t(0));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
}

// A pseudo-terminal keeps no parity, so the device is asked for it here.
TEST_F(ComportIo, ParityLetterIsPassedInUpperCase)
{
    TComport port('A', {}, FaultyOpener(faults));
    for (const char parity : {'n', 'e', 'o', 'E'}) {
        ASSERT_TRUE(port.Connect(3, 9600, 7, parity));
        EXPECT_EQ(faults.lastLine, (std::tuple<int, int, char>{9600, 7, char(toupper(parity))}));
    }
}

TEST_F(ComportIo, EveryByteValuePassesRawBothWays)
{
    auto port = OpenCom3();
    const QByteArray bytes = AllByteValues(257); // also past the read counter's limit
    ASSERT_TRUE(com3.Send(bytes));
    EXPECT_EQ(ReadBytes(*port, bytes.size()), bytes);
    EXPECT_EQ(port->RxCnt(), 65535u);

    const QByteArray once = AllByteValues(1);
    EXPECT_TRUE(port->Write(once));
    EXPECT_TRUE(port->Write(uint8_t(0x0A)));
    EXPECT_EQ(com3.Receive(once.size() + 1), once + '\n');
    EXPECT_EQ(port->TxCnt(), 257u);
}

TEST_F(ComportIo, AClosedPortReadsNothingAndWritesNothing)
{
    TComport port('A');
    uint8_t b = 7;
    EXPECT_FALSE(port.Read(b));
    EXPECT_EQ(b, 7);
    EXPECT_TRUE(port.Write(QByteArray(65000, 'x')));
    EXPECT_TRUE(port.Write(QByteArray(1000, 'x')));
    EXPECT_TRUE(port.Write(uint8_t(1)));
    EXPECT_EQ(port.TxCnt(), 66000u); // counts until it has reached 65535
    EXPECT_FALSE(port.SetDtrPin(true));
    EXPECT_TRUE(port.DtrpinIsSet());
    EXPECT_EQ(port.GetPinStates(), 0u);
    EXPECT_FALSE(port.ChangeBaudRate(9600));
    port.PurgeBuffers(true, true);
}

// A pseudo-terminal has no modem lines: the pin operations say so and nothing else changes.
TEST_F(ComportIo, PinsWithoutModemLinesKeepThePortOpen)
{
    auto port = OpenCom3(FaultyOpener(faults));
    {
        std::lock_guard guard(faults.linesLock);
        faults.lines.clear();
    }
    EXPECT_FALSE(port->SetNMIPin(true));
    EXPECT_FALSE(port->DtrpinIsSet());
    EXPECT_FALSE(port->SetResetPin(true));
    EXPECT_TRUE(port->RTSpinIsSet());
    EXPECT_FALSE(port->SetDtrPin(true));
    EXPECT_TRUE(port->DtrpinIsSet());
    EXPECT_EQ(port->GetPinStates(), 0u);
    {
        std::lock_guard guard(faults.linesLock);
        EXPECT_EQ(faults.lines,
                  (std::vector<std::pair<TModemLine, bool>>{
                      {TModemLine::Dtr, false}, {TModemLine::Rts, true}, {TModemLine::Dtr, true}}));
    }
    EXPECT_TRUE(port->ComPortIsOpen());
    ASSERT_TRUE(com3.Send("still here"));
    EXPECT_EQ(ReadBytes(*port, 10), QByteArray("still here"));
}

TEST_F(ComportIo, ChangeBaudRateReachesOnly115200DividedByN)
{
    const std::pair<int, int> cases[] = {
        {57600, 57600}, {100000, 115200}, {9600, 9600},     {46080, 57600}, // 2.5 goes to 2
        {76800, 57600},                                                     // 1.5 goes to 2
        {38400, 38400}, {28800, 28800},   {230400, 115200}, {1000000, 115200},
    };
    auto port = OpenCom3(FaultyOpener(faults));
    port->SetRTSpin(true);
    for (const auto& [asked, expected] : cases) {
        notices.clear();
        {
            std::lock_guard guard(faults.linesLock);
            faults.lines.clear();
        }
        EXPECT_TRUE(port->ChangeBaudRate(asked)) << asked;
        EXPECT_EQ(port->GetCurrentBaudrate(), expected) << asked;
        EXPECT_EQ(GetTtyRate(com3.Slave()), expected) << asked;
        EXPECT_EQ(notices, (std::vector<Notice>{{3, expected}}));
        std::lock_guard guard(faults.linesLock);
        EXPECT_EQ(faults.lines, (std::vector<std::pair<TModemLine, bool>>{{TModemLine::Rts, true},
                                                                          {TModemLine::Dtr, false}}));
    }
    for (const int bad : {0, -9600}) {
        EXPECT_FALSE(port->ChangeBaudRate(bad));
        EXPECT_EQ(port->GetCurrentBaudrate(), 115200);
    }
    EXPECT_TRUE(port->ComPortIsOpen());
}

// An adapter that cannot be written any more must not end the program: the user is told, the
// port is closed as the connect button would close it, and everything goes on.
TEST_F(ComportIo, WriteFailuresCloseThePortInsteadOfEndingTheProgram)
{
    std::vector<std::pair<QString, QString>> boxes;
    SetMessageBoxHook([&](const QString& title, const QString& text) { boxes.emplace_back(title, text); });
    auto port = OpenCom3(FaultyOpener(faults));
    notices.clear();
    faults.failWrites = true;

    EXPECT_FALSE(port->Write(QByteArray("hello")));
    EXPECT_EQ(boxes, (std::vector<std::pair<QString, QString>>{
                         {QString(), QStringLiteral("Fatal: Cannot write sio")}}));
    EXPECT_FALSE(port->ComPortIsOpen());
    EXPECT_FALSE(port->ConnectDown());
    EXPECT_EQ(notices, (std::vector<Notice>{{0, 0}}));
    EXPECT_EQ(Stored(QStringLiteral("Open")), QStringLiteral("0"));

    faults.failWrites = false;
    port->ConnectClick(true);
    ASSERT_TRUE(port->ComPortIsOpen());
    EXPECT_TRUE(port->Write(QByteArray("again")));
    EXPECT_EQ(com3.Receive(5), QByteArray("again"));
    SetMessageBoxHook({});
}

// A reader can be told when bytes arrive instead of polling for them.
TEST_F(ComportIo, DataNoticeComesWhenBytesArrive)
{
    auto port = OpenCom3();
    std::atomic<int> calls{0};
    port->SetOnRxData([&] { ++calls; });
    ASSERT_TRUE(com3.Send("ping"));
    EXPECT_EQ(ReadBytes(*port, 4), QByteArray("ping"));
    QElapsedTimer timer; // the notice follows the bytes into the ring
    timer.start();
    while (calls == 0 && timer.elapsed() < 5000)
        QThread::msleep(1);
    EXPECT_GE(calls, 1);

    port->SetOnRxData({});
    const int seen = calls;
    ASSERT_TRUE(com3.Send("pong"));
    EXPECT_EQ(ReadBytes(*port, 4), QByteArray("pong"));
    EXPECT_EQ(calls, seen);
}

// The device goes away while open: what it sent is still read, then the port closes itself (with
// reconnecting off; see TestComportReconnect for the waiting).
TEST_F(ComportIo, AVanishedDeviceClosesThePortCleanly)
{
    Store(QStringLiteral("Reconnect"), QStringLiteral("0"));
    auto port = OpenCom3();
    notices.clear();
    ASSERT_TRUE(com3.Send("last words"));
    QThread::msleep(20);
    com3.CloseMaster();

    EXPECT_EQ(ReadBytes(*port, 1000), QByteArray("last words"));
    EXPECT_FALSE(port->ComPortIsOpen());
    EXPECT_FALSE(port->ConnectDown());
    EXPECT_EQ(notices, (std::vector<Notice>{{0, 0}}));
    EXPECT_EQ(Stored(QStringLiteral("Open")), QStringLiteral("0"));
    uint8_t b;
    EXPECT_FALSE(port->Read(b));
}

// The window reads only every 100 ms and is blocked for seconds by key-server requests; at
// 1,000,000 baud (100,000 bytes/s) the device must not be held up meanwhile and nothing may be lost.
// A pseudo-terminal holds only some 18 KB itself, so a device that could hand over most of its 3 s
// worth while nobody called Read shows that the port drained it on its own.
TEST_F(ComportIo, NothingIsLostWhileTheReaderSleeps)
{
    auto port = OpenCom3();
    constexpr qsizetype kTotal = 300000; // 3 s at the line rate
    QByteArray data(kTotal, Qt::Uninitialized);
    for (qsizetype i = 0; i < kTotal; ++i)
        data[i] = char(i * 7 / 3);
    std::atomic<qsizetype> sent{0};
    std::thread device([&] {
        QElapsedTimer timer;
        timer.start();
        while (sent < kTotal) {
            // Keeps to the line rate, catching up after a late wake-up as a UART's clock would.
            const qsizetype due = std::min<qsizetype>(kTotal, timer.elapsed() * 100);
            if (due > sent) {
                const ssize_t n = ::write(com3.Master(), data.constData() + sent, size_t(due - sent));
                if (n > 0)
                    sent += n;
            }
            QThread::msleep(5);
        }
    });
    QThread::sleep(3); // the window thread is busy
    const qsizetype sentWhileBusy = sent;
    device.join();

    EXPECT_GE(sentWhileBusy, kTotal / 2);
    const QByteArray got = ReadBytes(*port, kTotal);
    EXPECT_EQ(got.size(), kTotal);
    EXPECT_TRUE(got == data);
    EXPECT_EQ(port->RxLostCnt(), 0u);
}

// A ring overflow is counted to the byte and reported once per episode as a red line.
TEST_F(ComportIo, RingOverflowIsCountedAndReportedOncePerEpisode)
{
    TBusWatch bus;
    auto port = OpenCom3();
    const QByteArray flood(TComport::kRxRingBytes + 256 * 1024, 'f');
    qsizetype sent = 0, read = 0;
    size_t seen = 0;
    const auto overflowLines = [&] { // since the last call
        int n = 0;
        const auto& records = bus.Drain();
        for (; seen < records.size(); ++seen)
            if (const TKVMessageRec& r = records[seen];
                r.Msg.startsWith(QStringLiteral("Receive buffer of Com3 overflowed"))) {
                EXPECT_EQ(r.Color, clRed);
                EXPECT_EQ(r.Code, kMsgError);
                EXPECT_EQ(r.ModID, QLatin1Char('A'));
                ++n;
            }
        return n;
    };
    const auto waitLost = [&](uint64_t atLeast) {
        QElapsedTimer timer;
        timer.start();
        // Generous: a flood through a sanitizer build on a loaded machine is slow.
        while (port->RxLostCnt() < atLeast && timer.elapsed() < 60000)
            QThread::msleep(2);
        return port->RxLostCnt() >= atLeast;
    };

    ASSERT_TRUE(com3.Send(flood));
    sent += flood.size();
    ASSERT_TRUE(waitLost(1));
    ASSERT_TRUE(com3.Send(flood.left(100000))); // the same episode
    sent += 100000;
    ASSERT_TRUE(waitLost(flood.size() - TComport::kRxRingBytes + 100000));
    EXPECT_EQ(overflowLines(), 1);

    read += ReadBytes(*port, TComport::kRxRingBytes).size(); // the reader catches up: episode over
    // Counted before the flood: the reader may have dropped all of it by the time Send returns.
    const uint64_t lostBefore = port->RxLostCnt();
    ASSERT_TRUE(com3.Send(flood));
    sent += flood.size();
    ASSERT_TRUE(waitLost(lostBefore + 1));
    // Everything that came is either read or counted as lost.
    QElapsedTimer timer;
    timer.start();
    while (read + qsizetype(port->RxLostCnt()) < sent && timer.elapsed() < 10000)
        read += ReadBytes(*port, sent, 50).size();
    EXPECT_EQ(read + qsizetype(port->RxLostCnt()), sent);
    EXPECT_EQ(overflowLines(), 1);
}
