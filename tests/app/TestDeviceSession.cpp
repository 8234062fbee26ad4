// The session object against the simulated device and key server, and its notices when the line
// fails while the monitor thread holds it.
#include "app/DeviceSession.h"
#include "app/StationLog.h"
#include "app/TerminalCore.h"
#include "framework/AppIni.h"
#include "framework/Credentials.h"
#include "framework/GetGlobalIP.h"
#include "framework/MessageBoxHook.h"
#include "keys/ClientKeys.h"
#include "keys/KeysToolCore.h"
#include "link/LinkCodes.h"
#include "link/T2907V4monitor.h"
#include "serial/FaultyPort.h"
#include "support/KeySrvProcess.h"
#include "support/Pty.h"
#include "support/SimProcess.h"
#include "support/TempProgram.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const char kServerConfig[] = "[account]\n"
                             "company = Norv\n"
                             "user = tester\n"
                             "password = 290714\n"
                             "norv = 100 3\n"
                             "otaa = 10 0\n"
                             "sigfox = 5 1\n"
                             "abp = 2 0\n"
                             "[companies]\n"
                             "Norv\n"
                             "[server]\n"
                             "keylength = 11\n";

// The key data of the last claim in the server's journal, in upper-case hex.
QString JournalKey(const QString& journal)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray last = file.readAll().trimmed().split('\n').last();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(?:^|\t)key=([0-9A-Fa-f]+)")).match(QString::fromUtf8(last));
    return m.captured(1).toUpper();
}

class DeviceSessionTest : public ::testing::Test
{
protected:
    DeviceSessionTest()
    {
        SetGlobalIPStop(); // no public-IP lookups from the identity record
        TClientKeys::Instance().Forget();
        QDir().mkpath(PortDir());
        AppIni().WriteString(QStringLiteral("Comport"), QStringLiteral("PortDir"), PortDir());
    }
    ~DeviceSessionTest() override
    {
        SetMessageBoxHook({});
        TClientKeys::Instance().Forget();
    }

    QString PortDir() const { return program.Path(QStringLiteral("ports")); }

    // com<n> in the port folder leads to path; the session's port opens it at the next Start.
    void StorePort(int n, const QString& path)
    {
        ASSERT_TRUE(QFile::link(path, PortDir() + QStringLiteral("/com%1").arg(n)));
        AppIni().WriteString(QStringLiteral("ComportA"), QStringLiteral("Port"),
                             QStringLiteral("Com%1").arg(n));
        AppIni().WriteString(QStringLiteral("ComportA"), QStringLiteral("Baud"), QStringLiteral("115200"));
        AppIni().WriteBool(QStringLiteral("ComportA"), QStringLiteral("Open"), true);
        // A device that goes away closes the port instead of being waited for.
        AppIni().WriteBool(QStringLiteral("ComportA"), QStringLiteral("Reconnect"), false);
    }

    // Records where each notice of the session's port ran.
    struct TSeen
    {
        QList<std::pair<int, int>> changes;
        QList<QString> boxes;
        QList<QThread*> threads;
    };
    void Watch(TDeviceSession& session, TSeen& seen)
    {
        QObject::connect(&session, &TDeviceSession::ComportChange, [&seen](int com, int baud) {
            seen.changes.append({com, baud});
            seen.threads.append(QThread::currentThread());
        });
        SetMessageBoxHook([&seen](const QString&, const QString& text) {
            seen.boxes.append(text);
            seen.threads.append(QThread::currentThread());
        });
    }

    TempProgram program;
};

} // namespace

// The main flow of the tool: the device reports its HWID, the keys-tool core (logged in,
// production data confirmed) claims the keys from the server, the key block goes out on the line
// and the device accepts the key data the server issued. The claim leaves its line in the station
// record, and the key data stays out of it.
TEST_F(DeviceSessionTest, DeviceGetsTheKeysTheServerIssuedAndTheClaimIsRecorded)
{
    QFile config(program.Path(QStringLiteral("keysrv.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(kServerConfig);
    config.close();
    const QString journal = program.Path(QStringLiteral("journal.txt"));
    TKeySrvProcess server(
        {QStringLiteral("--config"), config.fileName(), QStringLiteral("--journal"), journal});
    ASSERT_NE(server.Port(), 0);
    AppIni().WriteString(QStringLiteral("KeysTool"), QStringLiteral("URL1"), server.Url());
    AppIni().WriteString(QStringLiteral("SvrComm"), QStringLiteral("URL"), server.Address());
    TCredentials().Write(Secrets::KeysToolPwd, QStringLiteral("290714"));

    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--rate", "0", "--baud", "115200", "--hwid", "2907A1B2C3D4E5F6"}));
    StorePort(1, sim.DevicePath());

    TDeviceSession session;
    TSeen seen;
    Watch(session, seen);
    TKeysToolCore& keys = session.KeysTool();
    keys.Create();
    keys.Initialize(false);
    keys.SetAccount(QStringLiteral("Norv"), QStringLiteral("tester"));
    TTerminalCore& terminal = session.Terminal();
    terminal.Initialize();
    terminal.Events().SetClientHeight(1000);
    terminal.SetTimeOn(false);
    session.Start();
    ASSERT_NE(session.Port(), nullptr);
    ASSERT_NE(session.Monitor(), nullptr);
    EXPECT_TRUE(session.Port()->ComPortIsOpen());
    EXPECT_EQ(seen.changes.last(), (std::pair<int, int>{1, 115200}));

    keys.CheckLogin();
    ASSERT_TRUE(keys.Connected());
    keys.SetProductionDataOK(true);
    keys.Claims().Click(TClaim::Sigfox, true);

    ASSERT_TRUE(WaitUntil([&] {
        terminal.PollSerial();
        return sim.HasNotice("KEYBLOCK");
    }));
    const QString key = JournalKey(journal);
    ASSERT_EQ(key.size(), 22);
    EXPECT_EQ(sim.Notices().filter("KEYBLOCK"), QStringList({"KEYBLOCK ok n=11 data=" + key}));
    terminal.DrainBus();
    EXPECT_TRUE(terminal.Events().Texts().contains("<< Sending keys for HWID = 2907A1B2C3D4E5F6 >>"));
    EXPECT_TRUE(seen.boxes.isEmpty());

    // hwid, deveui (the monitor, inactive, knows no unit), flags, norv and sigfox in use, outcome,
    // reason.
    const QString record = ReadText(TStationLog::DefaultFileName());
    const QStringList lines = record.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << record.toStdString();
    EXPECT_EQ(lines[0], TStationLog::Header());
    const QStringList fields = lines[1].split(',');
    ASSERT_EQ(fields.size(), 14) << lines[1].toStdString();
    EXPECT_EQ(QStringList({fields[3], fields[4], fields[7], fields[8], fields[10], fields[12], fields[13]})
                  .join(',')
                  .toStdString(),
              "2907A1B2C3D4E5F6,,10010,4,2,PASS,");
    EXPECT_FALSE(record.contains(key, Qt::CaseInsensitive));

    // The window's close: the monitor goes first, then the port.
    session.ReleasePort();
    EXPECT_EQ(session.Monitor(), nullptr);
    EXPECT_EQ(session.Port(), nullptr);
}

// A write the monitor thread makes fails, and later the device goes away while the monitor thread
// reads the line: each time the port is closed, and the message box, the change notice and the
// connect button's state arrive on the window thread.
TEST_F(DeviceSessionTest, FaultsOnTheMonitorThreadReachTheWindowThread)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--boot", "--rate", "0", "--baud", "115200"}));
    StorePort(1, sim.DevicePath());
    TPty vanishing;
    ASSERT_TRUE(QFile::link(vanishing.Path(), PortDir() + QStringLiteral("/com2")));

    TFaultyPort::Shared faults;
    TDeviceSession::TOptions options;
    options.Opener = FaultyOpener(faults);
    TDeviceSession session(options);
    TSeen seen;
    Watch(session, seen);
    session.Terminal().Initialize();
    session.Start();
    TComport& port = *session.Port();
    T2907V4monitor& mon = *session.Monitor();
    QList<bool> buttons;
    QObject::connect(&port, &TComport::connectDownChanged, [&] {
        buttons.append(port.ConnectDown());
        seen.threads.append(QThread::currentThread());
    });
    mon.SetActive(true);
    ASSERT_TRUE(port.ComPortIsOpen());

    // The banner hands the line to the monitor thread (ConnectAck goes out on this thread); the
    // next write, Idle after the device's DevInfo, is the monitor thread's, and fails.
    ASSERT_TRUE(WaitUntil([&] {
        session.Terminal().PollSerial();
        return mon.ComActive();
    }));
    seen.changes.clear();
    seen.threads.clear();
    faults.failWrites = true;
    ASSERT_TRUE(
        WaitUntil([&] { return !seen.boxes.isEmpty() && !seen.changes.isEmpty() && !buttons.isEmpty(); }));
    EXPECT_FALSE(port.ComPortIsOpen());
    EXPECT_EQ(seen.boxes, QList<QString>({QStringLiteral("Fatal: Cannot write sio")}));
    EXPECT_EQ(seen.changes, (QList<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(buttons, QList<bool>({false}));
    EXPECT_FALSE(AppIni().ReadBool(QStringLiteral("ComportA"), QStringLiteral("Open"), true));
    {
        std::lock_guard guard(faults.linesLock);
        ASSERT_NE(faults.failedWriter, std::thread::id());
        EXPECT_NE(faults.failedWriter, std::this_thread::get_id()); // the monitor thread wrote
    }

    // The closed port ended framed mode. Another port; the device there goes away while the
    // monitor thread holds the line.
    ASSERT_TRUE(WaitUntil([&] { return !mon.ComActive(); }));
    faults.failWrites = false;
    port.PortChange(port.PortItems().indexOf(QStringLiteral("Com2")));
    port.ConnectClick(true);
    ASSERT_TRUE(port.ComPortIsOpen());
    ASSERT_TRUE(vanishing.Send(kLinkBanner));
    ASSERT_TRUE(WaitUntil([&] {
        session.Terminal().PollSerial();
        return mon.ComActive();
    }));
    seen.changes.clear();
    buttons.clear();
    vanishing.CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return !seen.changes.isEmpty() && !buttons.isEmpty(); }));
    EXPECT_FALSE(port.ComPortIsOpen());
    EXPECT_EQ(seen.changes, (QList<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(buttons, QList<bool>({false}));
    EXPECT_EQ(seen.boxes.size(), 1);

    for (QThread* thread : seen.threads)
        EXPECT_EQ(thread, QThread::currentThread());
}
