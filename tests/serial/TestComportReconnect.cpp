#include "PortFolder.h"
#include "support/SimProcess.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The port object against kv2907sim linked into the port folder: the device goes away and comes
// back (a USB adapter re-enumerating as the unit reboots).
class ComportReconnect : public PortFolderTest
{
protected:
    ComportReconnect()
    {
        Store(QStringLiteral("Baud"), QStringLiteral("1000000"));
        Store(QStringLiteral("Open"), QStringLiteral("1"));
    }

    // A simulated device at com<n> that sends bytes once, as soon as a host has opened it.
    bool StartSim(TSimProcess& sim, int n, const QByteArray& bytes)
    {
        const QString play = program.Path(QStringLiteral("play%1-%2.bin").arg(n).arg(++fPlays));
        return WriteBytes(play, bytes) &&
               sim.Start({QStringLiteral("--baud"), QStringLiteral("1000000"), QStringLiteral("--play"), play,
                          QStringLiteral("--link"), Com(n)});
    }

    QString Com(int n) const { return PortDir() + QStringLiteral("/com%1").arg(n); }

    // Reads (as the window's pump would) until n bytes came or timeoutMs passed, whatever the
    // port's state meanwhile.
    static QByteArray Pump(TComport& port, qsizetype n, int timeoutMs)
    {
        QByteArray got;
        WaitUntil(
            [&] {
                uint8_t b;
                while (port.Read(b))
                    got.append(char(b));
                return got.size() >= n;
            },
            timeoutMs);
        return got;
    }

    static QByteArray Pattern(qsizetype n, int seed)
    {
        QByteArray bytes(n, 0);
        for (qsizetype i = 0; i < n; ++i)
            bytes[i] = char((i * 7 + seed) & 0x7F); // the text side's 7-bit channel
        return bytes;
    }

    int fPlays = 0;
};

} // namespace

TEST_F(ComportReconnect, ReopensTheSameDeviceAndLosesNothingAfterwards)
{
    TSimProcess first, other, back;
    ASSERT_TRUE(StartSim(first, 1, Pattern(100, 1)));
    Store(QStringLiteral("Port"), QStringLiteral("Com1"));
    auto port = MakePort();
    ASSERT_TRUE(port->ComPortIsOpen());
    EXPECT_EQ(Pump(*port, 100, 5000), Pattern(100, 1));

    // Another device appears at another path; then ours goes away.
    ASSERT_TRUE(StartSim(other, 2, Pattern(100, 2)));
    first.Stop();
    ASSERT_TRUE(WaitUntil([&] { return Pump(*port, 1, 1).isEmpty() && port->Waiting(); }, 5000));
    EXPECT_FALSE(port->ComPortIsOpen());
    EXPECT_TRUE(port->ConnectDown()); // the wish to be connected stays
    EXPECT_EQ(Stored(QStringLiteral("Open")), QStringLiteral("1"));
    EXPECT_EQ(port->WaitingText(), QStringLiteral("  Waiting for Com1 \u2026"));

    // It comes back at the same path: reopened within 2 s, and every byte it sends from then on
    // arrives.
    const QByteArray after = Pattern(20000, 3);
    ASSERT_TRUE(StartSim(back, 1, after));
    QElapsedTimer sinceBack;
    sinceBack.start();
    ASSERT_TRUE(WaitUntil([&] { return port->ComPortIsOpen(); }, 10000));
    const qint64 reopenMs = sinceBack.elapsed();
    RecordProperty("reopen_ms", static_cast<int>(reopenMs));
    EXPECT_LE(reopenMs, 2000);
    EXPECT_EQ(port->GetCurrentComport(), 1);
    EXPECT_EQ(Pump(*port, after.size(), 10000), after); // nothing of the other device either
    EXPECT_TRUE(WaitUntil([&] { return !port->Waiting() && port->WaitingText().isEmpty(); }, 10000));
    for (const Notice& n : notices)
        EXPECT_TRUE(n.first == 0 || n.first == 1) << "opened Com" << n.first;
    EXPECT_EQ(Stored(QStringLiteral("Open")), QStringLiteral("1"));
}

// Releasing the button while waiting ends the wait; Reconnect=0 closes as before.
TEST_F(ComportReconnect, ButtonAndSettingEndTheWait)
{
    for (const bool reconnect : {true, false}) {
        SCOPED_TRACE(reconnect ? "Reconnect=1, button released" : "Reconnect=0");
        Store(QStringLiteral("Reconnect"), reconnect ? QStringLiteral("1") : QStringLiteral("0"));
        Store(QStringLiteral("Open"), QStringLiteral("1"));
        TPty& pty = AddPort(4);
        Store(QStringLiteral("Port"), QStringLiteral("Com4"));
        auto port = MakePort();
        ASSERT_TRUE(port->ComPortIsOpen());
        pty.CloseMaster();
        ASSERT_TRUE(WaitUntil([&] { return Pump(*port, 1, 1).isEmpty() && !port->ComPortIsOpen(); }, 5000));
        if (reconnect) {
            ASSERT_TRUE(WaitUntil([&] { return port->Waiting(); }, 10000));
            port->ConnectClick(false);
        }
        ASSERT_TRUE(WaitUntil([&] { return !port->ConnectDown(); }, 10000));
        EXPECT_FALSE(port->Waiting());
        EXPECT_EQ(Stored(QStringLiteral("Open")), QStringLiteral("0"));
        QFile::remove(PortDir() + QStringLiteral("/com4"));
        ptys.clear();
    }
}

// The port is waited for from the moment it closes: whoever sees it closed (the change notice
// here, a reader on another thread elsewhere) never sees it closed and not waited for, which
// would mean "lost for good".
TEST_F(ComportReconnect, AVanishedPortIsWaitedForFromTheMomentItCloses)
{
    Store(QStringLiteral("Reconnect"), QStringLiteral("1"));
    TPty& pty = AddPort(5);
    Store(QStringLiteral("Port"), QStringLiteral("Com5"));
    auto port = MakePort();
    ASSERT_TRUE(port->ComPortIsOpen());
    std::vector<bool> waitingAtClose;
    QObject::connect(port.get(), &TComport::ComportChange, [&](int com, int) {
        if (com == 0)
            waitingAtClose.push_back(port->Waiting());
    });
    pty.CloseMaster();
    // Read on this thread, so the notice of the closing comes at once, from within the read.
    ASSERT_TRUE(WaitUntil([&] { return Pump(*port, 1, 1).isEmpty() && !port->ComPortIsOpen(); }, 5000));
    EXPECT_EQ(waitingAtClose, std::vector<bool>{true});
    EXPECT_TRUE(port->Waiting());
    port->ConnectClick(false);
}
