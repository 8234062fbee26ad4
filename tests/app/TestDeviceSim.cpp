#include "QtPrint.h"
#include "RecordLog.h"
#include "app/DecodeLines.h"
#include "app/RecordParser.h"
#include "app/TerminalCore.h"
#include "framework/HexBytes.h"
#include "keys/KeyBlock.h"
#include "serial/uKVUartX.h"
#include "shared/KvDefaults.h"
#include "support/SimProcess.h"
#include "support/TempProgram.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

// End to end: kv2907sim on a pseudo-terminal, read through the serial port object.

namespace {

QByteArray DefaultKeysKey()
{
    QByteArray key;
    HexToBytes(QString::fromLatin1(KvDefaults::DeviceKeysKey), key);
    return key;
}

// The keys tool's part, as far as the device sees it: a key block built by the program's own
// code for fixed key data, or bytes that are no key block.
class TBlockKeys : public TKeyBlockSource
{
public:
    QByteArray keyData = QByteArray::fromHex("0102030405060708090A0B0C");
    bool garbage = false;
    QStringList asked;

    bool GetNorvKeys_(const QString& HWID, QByteArray& Buf) override
    {
        asked.append(HWID);
        Buf = garbage ? QByteArray(32, '\x77') : BuildKeyBlock(keyData, DefaultKeysKey());
        return true;
    }
};

int CountRecords(const QStringList& report)
{
    int n = 0;
    for (const QString& line : report)
        if (line.startsWith(QLatin1String("rec ")) || line.startsWith(QLatin1String("blob ")))
            ++n;
    return n;
}

} // namespace

// The simulator reports each line, record and blob once it has gone out; the parser, reading
// through the port object, finds exactly those, without checksum errors or lost bytes.
TEST(DeviceSim, ParserFindsWhatTheSimulatorSent)
{
    TempProgram program;
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--rate", "40", "--count", "100", "--report"}));
    TComport port('S');
    ASSERT_TRUE(port.ConnectDevice(sim.DevicePath(), 115200, 8, 'n'));

    QStringList parsed;
    TDecodeLines lines([&](const QString& line) { parsed.append(line); });
    TRecordParser parser(lines);
    const bool done = WaitUntil(
        [&] {
            uint8_t b = 0;
            while (port.Read(b))
                parser.ParseByte(b);
            return sim.HasNotice("DONE") && parsed.size() >= sim.Report().size();
        },
        20000);
    ASSERT_TRUE(done) << "parsed " << parsed.size() << " of " << sim.Report().size();

    EXPECT_EQ(CountRecords(sim.Report()), 100);
    EXPECT_EQ(parsed, sim.Report());
    EXPECT_EQ(parser.dErr(), 0);
    EXPECT_EQ(port.RxLostCnt(), 0u);
    EXPECT_TRUE(sim.Stop().contains(QRegularExpression("^STATS sent=\\d+ dropped=0 records=100$")));
}

// "HWID_" makes the terminal send the key block; the device decrypts and checks it. "Reboot"
// restarts the device, which reports its id again; typed lines come back as echo.
TEST(DeviceSim, KeyBlockEchoAndReboot)
{
    TempProgram program;
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--rate", "0", "--hwid", "0011223344556677"}));
    TComport port('K');
    ASSERT_TRUE(port.ConnectDevice(sim.DevicePath(), 115200, 8, 'n'));
    TBlockKeys keys;
    TTerminalCore core;
    core.Initialize();
    core.SetPort(&port);
    core.SetKeySource(&keys);
    core.SetTimeOn(false);
    core.Events().SetClientHeight(1000);
    core.Pane(0).text.SetClientHeight(1000);
    core.Pane(1).text.SetClientHeight(1000);

    ASSERT_TRUE(WaitUntil([&] {
        core.PollSerial();
        return sim.HasNotice("KEYBLOCK");
    }));
    EXPECT_EQ(sim.Notices().filter("KEYBLOCK"),
              QStringList({"KEYBLOCK ok n=12 data=0102030405060708090A0B0C"}));
    EXPECT_EQ(keys.asked, QStringList({"0011223344556677"}));
    core.DrainBus();
    EXPECT_TRUE(core.Events().Texts().contains("<< Sending keys for HWID = 0011223344556677 >>"));
    EXPECT_EQ(core.Pane(0).text.Texts().first(), "KV2907-V4 text console, start 1");
    EXPECT_EQ(core.Pane(1).text.Texts().first(), "KV2907-V4 radio ready");

    core.SendLine(0, "hello");
    core.SendLine(1, "ab");
    ASSERT_TRUE(WaitUntil([&] {
        core.PollSerial();
        return core.Pane(0).text.Texts().contains("hello") && core.Pane(1).text.Texts().contains("ab");
    }));

    keys.garbage = true;
    core.Reboot();
    ASSERT_TRUE(WaitUntil([&] {
        core.PollSerial();
        return sim.Notices().filter("KEYBLOCK").size() == 2;
    }));
    EXPECT_TRUE(sim.HasNotice("RESTART"));
    EXPECT_EQ(sim.Notices().filter("KEYBLOCK").last(), "KEYBLOCK bad-crc");
    // The restart passes through the bootloader, whose banner ends up on the same pane line.
    EXPECT_TRUE(core.Pane(0).text.Texts().filter("KV2907-V4 text console, start 2").size() == 1)
        << core.Pane(0).text.Texts().join('\n').toStdString();
    EXPECT_EQ(core.Parser().dErr(), 0);
}

// --play sends a file's bytes unchanged, paced at the line rate.
TEST(DeviceSim, PlaysAFileAtTheLineRate)
{
    TempProgram program;
    QTemporaryDir dir;
    QByteArray capture = "monitor text\r\n\xC1\xC2\x8D\x8A" + EntryBytes("T", "21") + "~|T=21|16|";
    for (uint8_t type = 1; type <= 9; ++type)
        capture += BlobBytes(type, QByteArray(200, static_cast<char>(type * 17)));
    capture += QByteArray("~&\x05\x00\x01\x01\x00|", 8);
    const QString file = dir.filePath("capture.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(capture);
    f.close();

    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--play", file, "--baud", "57600"}));
    TComport port('F');
    ASSERT_TRUE(port.ConnectDevice(sim.DevicePath(), 57600, 8, 'n'));
    QElapsedTimer t;
    t.start();
    QByteArray received;
    ASSERT_TRUE(WaitUntil(
        [&] {
            uint8_t b = 0;
            while (port.Read(b))
                received.append(static_cast<char>(b));
            return received.size() >= capture.size() && sim.HasNotice("DONE");
        },
        10000));
    EXPECT_EQ(received, capture);
    // 2000 bytes at 5760 bytes a second take about a third of a second; never much less.
    EXPECT_GE(t.elapsed(), 1000 * capture.size() / 5760 / 2);
    EXPECT_TRUE(sim.Report().isEmpty());
}

// A host that does not read: the line keeps going and what does not fit is lost and counted.
TEST(DeviceSim, UndrainedLineDropsAndCounts)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--rate", "5000", "--baud", "1000000"}));
    // A host that opens the line (so the device powers up) and never reads it.
    const int fd = ::open(sim.DevicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // A slow answer (an empty text) is asked again; only a STATS line with drops ends the wait.
    const QRegularExpression dropped("^STATS sent=\\d+ dropped=[1-9]\\d* records=\\d+$");
    QString stats;
    EXPECT_TRUE(WaitUntil(
        [&] {
            stats = sim.Stats();
            return stats.contains(dropped);
        },
        30000))
        << stats.toStdString();
    ::close(fd);
}
