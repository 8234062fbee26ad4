// The provisioning core over the session object, against kv2907sim and kv2907keysrv.
#include "app/DeviceSession.h"
#include "app/ProvisionPeers.h"
#include "app/Provisioner.h"
#include "app/ProvisionerAccount.h"
#include "app/TerminalCore.h"
#include "bus/uKVMessages.h"
#include "keys/KeysToolCore.h"
#include "link/EhxImages.h"
#include "serial/uKVUartX.h"
#include "support/MockClock.h"
#include "support/Wait.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

namespace {

class ProvisionerTest : public ProvisionPeers
{
protected:
    ~ProvisionerTest() override { FreeMsgBuffers(); }

    // The session as `kv2907 provision` sets it up: logged in with the keys tool's saved account,
    // the port open on Com1 and waiting for its device when it goes.
    void Begin(const TProvisionJob& job)
    {
        TDeviceSession::TOptions options;
        options.PortId = 'P';
        options.Controls = TComportControls{};
        session = std::make_unique<TDeviceSession>(options);
        provisioner = std::make_unique<TProvisioner>(*session, job, &record);
        QObject::connect(provisioner.get(), &TProvisioner::unitDone,
                         [this](const TUnitResult& r) { lines << r.Line(); });
        QObject::connect(provisioner.get(), &TProvisioner::progress,
                         [this](const QString& text) { progress << text; });
        LogInWithSavedAccount(session->KeysTool());
        session->Start();
        session->Port()->SetReconnect(true);
        session->Port()->Connect(1, 115200, 8, 'N');
        session->Terminal().Initialize();
        session->Terminal().SetKeySource(provisioner.get());
        provisioner->Start();
    }

    // Turns the receive pump and the provisioner (as the companion's loop does) until until holds.
    bool Turn(const std::function<bool()>& until, int timeoutMs = 30000)
    {
        return WaitUntil(
            [&] {
                session->Terminal().PollSerial();
                session->Terminal().DrainBus();
                provisioner->Step();
                return until();
            },
            timeoutMs);
    }

    TStationLog record;
    std::unique_ptr<TDeviceSession> session;
    std::unique_ptr<TProvisioner> provisioner;
    QStringList lines;    // unit lines
    QStringList progress; // progress notes
};

} // namespace

// Two units in turn on one port: the first is taken off the line (its device goes away) and the
// second is plugged in at the same place. Each gets its own keys once, and each has its line.
TEST_F(ProvisionerTest, TwoUnitsInTurnEachGetTheirKeys)
{
    TSimProcess unit1, unit2;
    ASSERT_TRUE(StartUnit(unit1, kHwid1));
    TProvisionJob job;
    job.Count = 2;
    Begin(job);
    ASSERT_TRUE(Turn([&] { return unit1.HasNotice("KEYBLOCK"); }));
    EXPECT_EQ(lines, QStringList{QStringLiteral("PASS %1 %2").arg(kHwid1, kDevEui1)});
    unit1.Stop();
    ASSERT_TRUE(StartUnit(unit2, kHwid2));
    ASSERT_TRUE(Turn([&] { return provisioner->Done(); }));
    EXPECT_TRUE(provisioner->AllPassed());
    EXPECT_EQ(lines, QStringList({QStringLiteral("PASS %1 %2").arg(kHwid1, kDevEui1),
                                  QStringLiteral("PASS %1 %2").arg(kHwid2, kDevEui2)}));

    // The server issued one claim per unit (the keys tool's claim: Norv only), and each unit
    // took the key data issued for it.
    const QStringList claims = Claims();
    ASSERT_EQ(claims.size(), 2);
    const QString key1 = claims[0].section(' ', 2), key2 = claims[1].section(' ', 2);
    EXPECT_EQ(claims[0], QStringLiteral("%1 00010 %2").arg(kHwid1, key1));
    EXPECT_EQ(claims[1], QStringLiteral("%1 00010 %2").arg(kHwid2, key2));
    EXPECT_EQ(unit1.Notices().filter("KEYBLOCK"), QStringList{"KEYBLOCK ok n=11 data=" + key1});
    ASSERT_TRUE(WaitUntil([&] { return unit2.HasNotice("KEYBLOCK"); }, 10000));
    EXPECT_EQ(unit2.Notices().filter("KEYBLOCK"), QStringList{"KEYBLOCK ok n=11 data=" + key2});

    const QList<QStringList> rows = Record(record.FileName());
    ASSERT_EQ(rows.size(), 2);
    for (const QStringList& r : rows) {
        ASSERT_EQ(r.size(), kColumns) << r.join(',').toStdString();
        EXPECT_EQ(r[kOutcome], "PASS");
        EXPECT_EQ(r[kFlags], "00010");
        EXPECT_TRUE(r[kFirmware].isEmpty() && r[kSha256].isEmpty() && r[kReason].isEmpty());
        EXPECT_TRUE(r[kUtc].endsWith('Z') && QDateTime::fromString(r[kUtc], Qt::ISODate).isValid());
    }
    EXPECT_EQ(QStringList({rows[0][kHwid], rows[0][kDevEui], rows[0][kNorv]}),
              QStringList({kHwid1, kDevEui1, "4"}));
    EXPECT_EQ(QStringList({rows[1][kHwid], rows[1][kDevEui], rows[1][kNorv]}),
              QStringList({kHwid2, kDevEui2, "5"}));
    const QString text = ReadText(record.FileName());
    EXPECT_FALSE(text.contains(key1) || text.contains(key2)); // no key data in the record
}

// A unit that restarts after its keys are in names itself again; it is not claimed twice.
TEST_F(ProvisionerTest, AUnitThatPassedIsNeverClaimedAgain)
{
    MockClock clock; // the wait for the next unit ends when the test says
    TSimProcess unit1, again;
    ASSERT_TRUE(StartUnit(unit1, kHwid1));
    TProvisionJob job;
    job.Count = 2;
    Begin(job);
    ASSERT_TRUE(Turn([&] { return unit1.HasNotice("KEYBLOCK"); }));
    unit1.Stop();
    ASSERT_TRUE(StartUnit(again, kHwid1));
    ASSERT_TRUE(Turn([&] { return !progress.filter("is provisioned already").isEmpty(); }));
    EXPECT_FALSE(provisioner->Done());
    clock.Advance(job.TimeoutMs + 1);
    ASSERT_TRUE(Turn([&] { return provisioner->Done(); }));
    EXPECT_FALSE(provisioner->AllPassed());
    EXPECT_EQ(lines, QStringList({QStringLiteral("PASS %1 %2").arg(kHwid1, kDevEui1),
                                  QStringLiteral("FAIL - no new unit within 300 s")}));
    EXPECT_EQ(Claims().size(), 1);
    EXPECT_FALSE(again.HasNotice("KEYBLOCK"));
}

// With firmware the unit is rebooted into its bootloader and flashed through the monitor thread
// first; its keys follow once the firmware runs and names the unit.
TEST_F(ProvisionerTest, FirmwareGoesInBeforeTheKeys)
{
    QTemporaryDir files;
    const QByteArray data = PatternBytes(0x800);
    const QString fw = WriteFile(files, QStringLiteral("fw.ehx"), EhxFor(0x1000, data));
    const QString image1 = files.filePath(QStringLiteral("flash1.bin"));
    const QString image2 = files.filePath(QStringLiteral("flash2.bin"));
    TSimProcess unit1, unit2;
    ASSERT_TRUE(StartUnit(unit1, kHwid1, {"--app-after", "2", "--image-out", image1}));
    TProvisionJob job;
    job.Count = 2;
    job.Firmware = fw;
    job.Flags = QStringLiteral("10010");
    Begin(job);
    ASSERT_TRUE(Turn([&] { return unit1.HasNotice("KEYBLOCK"); }, 60000));
    // The next unit on the same port: the port comes back, and so does the unit's HWID.
    unit1.Stop();
    ASSERT_TRUE(StartUnit(unit2, kHwid2, {"--app-after", "2", "--image-out", image2}));
    ASSERT_TRUE(Turn([&] { return provisioner->Done(); }, 60000));
    EXPECT_TRUE(provisioner->AllPassed());
    EXPECT_EQ(lines, QStringList({QStringLiteral("PASS %1 %2").arg(kHwid1, kDevEui1),
                                  QStringLiteral("PASS %1 %2").arg(kHwid2, kDevEui2)}));
    ASSERT_TRUE(WaitUntil([&] { return unit2.HasNotice("KEYBLOCK"); }, 10000));
    // Every block went in before the keys. (The bootloader notes the download's end when the
    // host's Idle follows the last block; a host slowed down enough, as in a loaded sanitizer
    // run, can leave it to give up waiting and start the application instead, with the same
    // image, so that note is not required.)
    for (TSimProcess* unit : {&unit1, &unit2}) {
        const QStringList notices = unit->Notices();
        qsizetype lastWrite = -1;
        qsizetype keys = -1;
        for (qsizetype n = 0; n < notices.size(); ++n) {
            if (notices[n].startsWith(QLatin1String("BOOT write ")))
                lastWrite = n;
            else if (keys < 0 && notices[n].startsWith(QLatin1String("KEYBLOCK ok")))
                keys = n;
        }
        EXPECT_GE(lastWrite, 0);
        EXPECT_GT(keys, lastWrite) << notices.join('|').toStdString() << "\n"
                                   << progress.join('|').toStdString();
    }
    const QStringList claims = Claims();
    ASSERT_EQ(claims.size(), 2);
    EXPECT_TRUE(claims[0].startsWith(kHwid1 + " 10010 "));
    EXPECT_TRUE(claims[1].startsWith(kHwid2 + " 10010 "));

    provisioner.reset();
    session.reset();
    unit2.Stop();
    const QByteArray flashed = Flashed(0x1000, data);
    EXPECT_EQ(ReadBytes(image1), flashed);
    EXPECT_EQ(ReadBytes(image2), flashed);

    const QList<QStringList> rows = Record(record.FileName());
    ASSERT_EQ(rows.size(), 2);
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(ReadBytes(fw), QCryptographicHash::Sha256).toHex());
    for (const QStringList& r : rows) {
        ASSERT_EQ(r.size(), kColumns);
        EXPECT_EQ(QStringList({r[kFirmware], r[kSha256], r[kFlags], r[kOutcome]}),
                  QStringList({"fw.ehx", sha, "10010", "PASS"}));
    }
}

// What keeps a unit from its keys fails it with the reason, and the run ends.
TEST_F(ProvisionerTest, FailuresNameTheirReason)
{
    MockClock clock; // the wait for a silent unit's HWID ends when the test says
    QTemporaryDir files;
    const QString quiet = WriteFile(files, QStringLiteral("quiet.txt"), "booting\r\nno id today\r\n");
    struct TCase
    {
        const char* name;
        QString url, password;
        QStringList simArgs;
        bool silent;    // the unit sends text but never its HWID
        QString reason; // what the FAIL line holds after "FAIL - "
    };
    const QList<TCase> cases = {
        {"refused login", server->Url(), "wrong", {}, false, "Login refused for Norv/tester"},
        {"unreachable server", "http://127.0.0.1:1", "290714", {}, false, "onnect"},
        {"silent unit", server->Url(), "290714", {"--play", quiet}, true, "no HWID record within 300 s"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(record.FileName());
        lines.clear();
        SetServer(c.url, c.password);
        TSimProcess unit;
        ASSERT_TRUE(StartUnit(unit, kHwid1, c.simArgs));
        const TProvisionJob job;
        Begin(job);
        if (c.silent) {
            TPaneText& monitor = session->Terminal().Pane(0).text;
            monitor.SetClientHeight(1000); // keeps every line
            ASSERT_TRUE(Turn([&] { return monitor.Texts().join(QChar(0x0A)).contains("no id today"); }));
            EXPECT_FALSE(provisioner->Done());
            clock.Advance(job.TimeoutMs + 1);
        }
        ASSERT_TRUE(Turn([&] { return provisioner->Done(); }));
        EXPECT_FALSE(provisioner->AllPassed());
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("FAIL - ") && lines[0].contains(c.reason)) << lines[0].toStdString();
        const QList<QStringList> rows = Record(record.FileName());
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value(kOutcome), "FAIL");
        EXPECT_TRUE(rows[0].value(kReason).contains(c.reason)) << rows[0].join(',').toStdString();
        provisioner.reset();
        session.reset();
    }
    EXPECT_TRUE(Claims().isEmpty());
}
