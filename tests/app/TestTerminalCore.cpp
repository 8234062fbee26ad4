/*
 * Tests the terminal core without a window. The fixture feeds bytes to ParseByte one at a time,
 * reads the value list back through KVListBox1DrawField, and drains a message bus buffer that it
 * opens in the constructor and frees in the destructor. A fake key source stands in for the keys
 * tool, and pseudo-terminals stand in for the device so tests can read what the core writes. The
 * mock clock drives entry ages and log time stamps.
 */
#include "QtPrint.h"
#include "RecordLog.h"
#include "app/TerminalCore.h"
#include "bus/uKVMessages.h"
#include "framework/Colors.h"
#include "framework/KvError.h"
#include "link/T2907V4monitor.h"
#include "serial/uKVUartX.h"
#include "support/MockClock.h"
#include "support/Pty.h"
#include "support/TempProgram.h"
#include "support/Wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The keys tool as the parser sees it: a fixed answer, or a failure.
class TFakeKeys : public TKeyBlockSource
{
public:
    // answer sets both the return value and whether Buf is filled; when false, Buf is left as it
    // was.
    bool answer = true;
    QByteArray block = QByteArray(16, '\x5A');
    // raise makes the call throw through RaiseError before answer is looked at.
    bool raise = false;
    QStringList asked;

    bool GetNorvKeys_(const QString& HWID, QByteArray& Buf) override
    {
        // Appended before the raise, so asked also lists HWIDs whose call threw.
        asked.append(HWID);
        if (raise)
            RaiseError(QStringLiteral("key server down"));
        if (answer)
            Buf = block;
        return answer;
    }
};

class TerminalCoreTest : public ::testing::Test
{
protected:
    // Tall client heights keep the panes from cutting back the lines these tests read;
    // BusRecordsInTheEventsPane lowers the Events height to see the cut.
    TerminalCoreTest()
    {
        core.Initialize();
        core.Events().SetClientHeight(1000);
        core.Pane(0).text.SetClientHeight(1000);
        core.Pane(1).text.SetClientHeight(1000);
        // Records, at each change, the entry's index and the list's count at that moment, so the
        // order of growth can be checked later.
        QObject::connect(&core, &TTerminalCore::valueChanged, [this](int index) {
            changedEntries.append(index);
            listCounts.append(core.Values().Count());
        });
        // The buffer is open before any test posts, so Bus() sees the core's records.
        busHandle = NewMsgBuffer(QString());
    }
    ~TerminalCoreTest() override { FreeMsgBuffer(busHandle); }

    // The cast keeps bytes above 0x7F at their value instead of a negative char.
    void Feed(const QByteArray& bytes)
    {
        for (char c : bytes)
            core.ParseByte(static_cast<uint8_t>(c));
    }

    QStringList Listed()
    {
        QStringList rows;
        for (int i = 0; i < core.Values().Count(); ++i)
            rows << core.KVListBox1DrawField(i, 0)->text + "=" + core.KVListBox1DrawField(i, 1)->text +
                        " age " + core.KVListBox1DrawField(i, 2)->text;
        return rows;
    }

    // Reads until ReadMsg fails, so each call empties the queue and a later call sees only newer
    // records.
    QList<TKVMessageRec> Bus()
    {
        QList<TKVMessageRec> records;
        TKVMessageRec mr;
        while (ReadMsg(busHandle, mr))
            records.append(mr);
        return records;
    }

    TempProgram program;
    MockClock clock;
    TTerminalCore core;
    QList<int> listCounts;
    QList<int> changedEntries; // data index of each change, -1 for all
    int32_t busHandle = 0;
};

} // namespace

TEST_F(TerminalCoreTest, EntriesAndChecksumErrorsInTheValueList)
{
    Feed("~|T=21|15|");
    EXPECT_EQ(Listed(), QStringList({"T=21 age 0"}));
    clock.Advance(3000);
    Feed("~|t=22|36|"); // the same entry, now spelled t
    EXPECT_EQ(Listed(), QStringList({"t=22 age 0"}));

    Feed("~|T=21|16|"); // wrong checksum: t unchanged, CSErr 1
    clock.Advance(2000);
    // The bad record came before the advance, so CSErr is already two seconds old.
    EXPECT_EQ(Listed(), QStringList({"t=22 age 2", "CSErr=1 age 2"}));
    Feed("~|T=21|015|"); // three checksum characters
    // The second checksum error restarts CSErr's age while t keeps its own.
    EXPECT_EQ(Listed(), QStringList({"t=22 age 2", "CSErr=2 age 0"}));

    // Clearing empties the list but not the error counter, which goes on at 3.
    core.btnDbgClrClick();
    EXPECT_EQ(core.Values().Count(), 0);
    Feed("~|T=21|00|");
    EXPECT_EQ(Listed(), QStringList({"CSErr=3 age 0"}));

    // An empty name is kept, and only the first '=' splits, so cfg's value is "a=b".
    Feed("~|=5|93|~|cfg=a=b|8E|");
    EXPECT_EQ(Listed(), QStringList({"CSErr=3 age 0", "=5 age 0", "cfg=a=b age 0"}));
    // Trace: T adds (1), t updates it (1), CSErr adds (2), CSErr updates (2), the clear reports -1
    // with count 0, then CSErr, "" and cfg add (1, 2, 3).
    EXPECT_EQ(listCounts, QList<int>({1, 1, 2, 2, 0, 1, 2, 3}));
    EXPECT_EQ(changedEntries, QList<int>({0, 0, 1, 1, -1, 0, 1, 2}));
    // A row past Count gives no field.
    EXPECT_FALSE(core.KVListBox1DrawField(3, 0));
}

TEST_F(TerminalCoreTest, HwidEntrySendsTheKeyBlock)
{
    TPty pty;
    TComport port('T');
    ASSERT_TRUE(port.ConnectDevice(pty.Path(), 115200, 8, 'n'));
    TFakeKeys keys;
    core.SetPort(&port);
    core.SetKeySource(&keys);

    Feed(EntryBytes("HWID_", "2907A1B2C3D4E5F6"));
    EXPECT_EQ(keys.asked, QStringList({"2907A1B2C3D4E5F6"}));
    EXPECT_EQ(Listed(), QStringList({"HWID_=2907A1B2C3D4E5F6 age 0"}));
    // Eighteen bytes: 0x01, the length 0x10 for sixteen, then the block itself.
    EXPECT_EQ(pty.Receive(18), QByteArray("\x01\x10") + keys.block);
    const QList<TKVMessageRec> bus = Bus();
    ASSERT_EQ(bus.size(), 1);
    EXPECT_EQ(bus[0].ModID, QChar('A'));
    EXPECT_EQ(bus[0].Code, 0);
    EXPECT_EQ(bus[0].Msg, "Sending keys for HWID = 2907A1B2C3D4E5F6");
    EXPECT_EQ(bus[0].Color, clGreen);

    // The length byte is the block's length modulo 256.
    keys.block = QByteArray(256 + 32, '\x33');
    Feed(EntryBytes("HWID_", "X"));
    // 288 modulo 256 is 32, which is 0x20.
    EXPECT_EQ(pty.Receive(2 + 288).left(2), QByteArray("\x01\x20"));

    // The name must match exactly; no keys, nothing sent or shown.
    Feed(EntryBytes("hwid_", "Y"));
    keys.answer = false;
    Feed(EntryBytes("HWID_", "Z"));
    // "Y" was never asked for because of its lower-case name; "Z" was asked, but the false answer
    // sends nothing.
    EXPECT_EQ(keys.asked, QStringList({"2907A1B2C3D4E5F6", "X", "Z"}));
    // The port's writes are done when they return.
    EXPECT_EQ(pty.Receive(1, 0), QByteArray());
    EXPECT_EQ(Bus().size(), 1); // only the one for X
}

TEST_F(TerminalCoreTest, ErrorWhileSendingKeysIsAnEventsLine)
{
    TFakeKeys keys;
    keys.raise = true;
    core.SetKeySource(&keys);
    // The key source throws inside the parse; "ok\r" afterwards shows the parser keeps going.
    Feed(EntryBytes("HWID_", "1") + "ok\r");
    EXPECT_EQ(core.Events().Lines(), (QList<TPaneLine>{{" Error: key server down", clRed}}));
    EXPECT_EQ(Listed(), QStringList({"HWID_=1 age 0"}));
    EXPECT_TRUE(core.Pane(0).text.Texts().first().startsWith("ok")); // the parser went on
}

TEST_F(TerminalCoreTest, ChannelsReachTheirPanes)
{
    core.SetTimeOn(false);
    // Bytes with bit 7 set go to pane 1 with the bit cleared (0xC1 to 'A', 0xFE to '~'); the rest
    // go to pane 0, where "\r" ends "A|" and leaves an empty current line.
    Feed("\xC1\x41\xFE|\r");
    EXPECT_EQ(core.Pane(1).text.Texts(), QStringList({"A~"}));
    EXPECT_EQ(core.Pane(0).text.Texts(), QStringList({"A|", ""}));
}

// Blobs are stored as they come; the receive pump redraws each plot that got one, once.
TEST_F(TerminalCoreTest, BlobsRedrawTheirPlotOrGoToTheBus)
{
    QList<std::pair<TPlotKind, int>> drawn;
    QObject::connect(&core, &TTerminalCore::plotDrawn, [&](TPlotKind kind, const TPlotDrawing& d) {
        drawn.append({kind, d.width});
    });
    // Blobs only store their data; drawing waits for PollSerial.
    Feed(BlobBytes(6, QByteArray(3, '\x40')));
    Feed(BlobBytes(1, QByteArray(7, '\x01')));
    EXPECT_TRUE(drawn.isEmpty());
    core.PollSerial();
    core.ResizePlot(TPlotKind::FFT, 300, 150);
    Feed(BlobBytes(2, QByteArray(4, '\x02')));
    Feed(BlobBytes(1, QByteArray(7, '\x03')));
    core.PollSerial();
    core.PollSerial(); // nothing new: nothing drawn
    // The first poll draws FFT before GNSS although GNSS's blob came first; ResizePlot draws once
    // at 300, and the poll after two FFT blobs draws once more.
    EXPECT_EQ(
        drawn,
        (QList<std::pair<TPlotKind, int>>{
            {TPlotKind::FFT, 241}, {TPlotKind::GNSS, 241}, {TPlotKind::FFT, 300}, {TPlotKind::FFT, 300}}));
    // The last type-1 blob's seven bytes give three values; type 2 fills the second FFT array.
    EXPECT_EQ(core.Plots().arrays.BlobArrFFTa.size(), 3);
    EXPECT_EQ(core.Plots().arrays.BlobArrFFTb.size(), 2);
    EXPECT_EQ(core.Plots().FFTPgs, 3);
    EXPECT_EQ(core.Plots().GPSPgs, 1);

    // Type 9 is unknown: a red bus record with code -1 and nothing drawn.
    Feed(BlobBytes(9, QByteArray(12, '\0')));
    const QList<TKVMessageRec> bus = Bus();
    ASSERT_EQ(bus.size(), 1);
    EXPECT_EQ(bus[0].Msg, "Unknown blob type:9 12");
    EXPECT_EQ(bus[0].Code, -1);
    EXPECT_EQ(bus[0].Color, clRed);
    EXPECT_EQ(drawn.size(), 4);
}

TEST_F(TerminalCoreTest, BusRecordsInTheEventsPane)
{
    PostMsg('B', 7, "frame\r\n", clBlue);
    PostMsg('A', -1, "oops", clRed);
    core.DrainBus();
    // Each record is wrapped in << >>, and its CR LF shows as "||".
    EXPECT_EQ(core.Events().Lines(), (QList<TPaneLine>{{"<< frame|| >>", clBlue}, {"<< oops >>", clRed}}));

    core.Events().SetClientHeight(119);
    for (int i = 0; i < 20; ++i)
        PostMsg('B', 0, QString::number(i), clGreen);
    core.DrainBus();
    // At 14 pixels a line, 119/14 - 1 leaves the last 7 of the 20 records.
    EXPECT_EQ(core.Events().Lines().size(), 7);
}

TEST_F(TerminalCoreTest, ReceivePumpReadsTheTextSideThroughTheLink)
{
    TPty pty;
    TComport port('P');
    ASSERT_TRUE(port.ConnectDevice(pty.Path(), 115200, 8, 'n'));
    core.SetPort(&port);
    core.SetTimeOn(false);
    TKVThreadPtr<T2907V4monitor> mon = MakeKVThread<T2907V4monitor>(&port);
    mon->SetActive(true);
    core.SetLink(mon.get());

    // The link takes the line at the byte that completes its banner and answers the device.
    pty.Send("hi\r\n~KV2907-V4~\r\n");
    // Polling passes the received bytes to the link until it takes the line.
    ASSERT_TRUE(WaitUntil([&] {
        core.PollSerial();
        return mon->ComActive();
    }));
    // "~K" and "~\r" open no record: each tilde is dropped with the byte after it.
    EXPECT_EQ(core.Pane(0).text.Texts(), QStringList({"hi", "V2907-V4"}));
    EXPECT_EQ(pty.Receive(2).left(2), QByteArray("\x08\x0C")); // ConnectAck

    // Back in text mode every byte goes on; a tall pane is cut back to 120 lines.
    mon->SetActive(false);
    core.Pane(0).text.SetClientHeight(100000);
    QByteArray many;
    for (int i = 0; i < 130; ++i)
        many += QByteArray::number(i) + "\r";
    pty.Send(many);
    ASSERT_TRUE(WaitUntil([&] {
        core.PollSerial();
        return core.Pane(0).text.Texts().last() == "" && core.Pane(0).text.Texts().size() == 120 &&
               core.Pane(0).text.Texts().at(118) == "129";
    }));
    // The link is unset before the monitor is released, so the core no longer points to it.
    core.SetLink(nullptr);
    mon.reset();
}

TEST_F(TerminalCoreTest, WritesToTheDevice)
{
    TPty pty;
    TComport port('W');
    ASSERT_TRUE(port.ConnectDevice(pty.Path(), 115200, 8, 'n'));
    core.SetPort(&port);
    core.SendLine(1, "ab");
    // Channel 1 sets bit 7 on every byte, the CR LF included.
    EXPECT_EQ(pty.Receive(4), QByteArray("\xE1\xE2\x8D\x8A"));
    core.SendLine(0, "ab");
    EXPECT_EQ(pty.Receive(4), QByteArray("ab\r\n"));
    core.SendKey(1, 'a');
    core.SendKey(0, QChar(0xE9));
    // A channel-0 key is cut to seven bits: 0xE9 goes out as 0x69.
    EXPECT_EQ(pty.Receive(2), QByteArray("\xE1\x69"));
    core.Reboot();
    EXPECT_EQ(pty.Receive(5), QByteArray("|Res|"));

    // Without an open port nothing is written and nothing fails.
    port.Disconnect();
    core.Reboot();
    core.SetPort(nullptr);
    core.SendLine(0, "x");
    // A zero wait only checks what has already arrived.
    EXPECT_EQ(pty.Receive(1, 0), QByteArray());
}

TEST_F(TerminalCoreTest, PaneLogging)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("mon.txt");
    QFile(file).open(QIODevice::WriteOnly);
    core.SetTimeOn(false);

    EXPECT_EQ(core.LogOnChanged(0, file, true), (TLogControls{true, true, false}));
    // The tab before x is logged as '.'.
    Feed("line one\r\n\x09x\r");
    clock.Advance(1000);
    EXPECT_EQ(core.LogOnChanged(0, file, false), (TLogControls{true, true, true}));
    Feed("not logged\r");

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Start marker, two lines, stop marker, and the empty piece after the last '\n'; each line
    // keeps its '\r'.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].endsWith("| ------- Terminal log started -------\r"));
    EXPECT_TRUE(lines[1].endsWith("| line one\r"));
    EXPECT_TRUE(lines[2].endsWith("| .x\r"));
    EXPECT_TRUE(lines[3].endsWith("    0.0 | ------- Terminal log stopped -------\r"));
    // Logging put no error in the Events pane.
    EXPECT_TRUE(core.Events().Lines().isEmpty());
}
