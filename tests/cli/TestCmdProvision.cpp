// kv2907 provision as production staff run it: the companion's own process against kv2907sim and
// kv2907keysrv (the provisioning core's cases are in tests/app/TestProvisioner.cpp).
#include "CliRunner.h"
#include "app/ProvisionPeers.h"
#include "framework/ProgramPath.h"
#include "support/Pty.h"
#include "support/Wait.h"

#include <QProcess>

namespace {

class CmdProvision : public ProvisionPeers
{
protected:
    QStringList Args(const QStringList& more) const
    {
        return QStringList{"provision", "Com1", "--baud", "115200", "--settings", SettingsPath()} + more;
    }
};

// Two units in turn: the first goes off the line once it has its keys and the second is plugged
// in at the same place. Two PASS lines, exit 0, both claims in the server's journal, both key
// blocks taken, both units in the station record.
TEST_F(CmdProvision, TwoUnitsPrintTwoPassLines)
{
    TSimProcess unit1, unit2;
    ASSERT_TRUE(StartUnit(unit1, kHwid1));
    QProcess run;
    run.start(QStringLiteral(KV_BIN_DIR "/kv2907"), Args({"--count", "2", "--timeout", "60"}));
    ASSERT_TRUE(run.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] { return unit1.HasNotice("KEYBLOCK"); }, 30000));
    unit1.Stop();
    ASSERT_TRUE(StartUnit(unit2, kHwid2));
    ASSERT_TRUE(WaitUntil([&] { return run.state() == QProcess::NotRunning; }, 60000));

    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    const QByteArray err = run.readAllStandardError();
    EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString(); // no progress into a pipe
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()),
              QStringLiteral("PASS %1 %2\nPASS %3 %4\n").arg(kHwid1, kDevEui1, kHwid2, kDevEui2));
    const QStringList claims = Claims();
    ASSERT_EQ(claims.size(), 2);
    EXPECT_TRUE(claims[0].startsWith(kHwid1 + " 00010 "));
    EXPECT_TRUE(claims[1].startsWith(kHwid2 + " 00010 "));
    EXPECT_EQ(unit1.Notices().filter("KEYBLOCK"),
              QStringList{"KEYBLOCK ok n=11 data=" + claims[0].section(' ', 2)});
    ASSERT_TRUE(WaitUntil([&] { return unit2.HasNotice("KEYBLOCK"); }, 10000));
    EXPECT_EQ(unit2.Notices().filter("KEYBLOCK"),
              QStringList{"KEYBLOCK ok n=11 data=" + claims[1].section(' ', 2)});
    const QList<QStringList> record = Record();
    ASSERT_EQ(record.size(), 2);
    EXPECT_EQ(record[0].value(kHwid) + ' ' + record[0].value(kOutcome), kHwid1 + " PASS");
    EXPECT_EQ(record[1].value(kHwid) + ' ' + record[1].value(kOutcome), kHwid2 + " PASS");
}

// Progress goes to standard error when a person watches it there.
TEST_F(CmdProvision, ProgressOnATerminal)
{
    TSimProcess unit;
    ASSERT_TRUE(StartUnit(unit, kHwid1));
    TPty terminal;
    ASSERT_TRUE(terminal.Ok());
    QProcess run;
    run.setStandardErrorFile(terminal.Path());
    run.start(QStringLiteral(KV_BIN_DIR "/kv2907"), Args({"--timeout", "60"}));
    ASSERT_TRUE(run.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] { return run.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()),
              QStringLiteral("PASS %1 %2\n").arg(kHwid1, kDevEui1));
    QByteArray shown;
    EXPECT_TRUE(WaitUntil([&] {
        shown += terminal.Receive(4096, 10);
        return shown.contains("kv2907 provision: Claiming keys for 2907000000000001");
    })) << shown.toStdString();
    EXPECT_TRUE(shown.contains("kv2907 provision: Unit 1 of 1")) << shown.toStdString();
}

// A run that cannot start prints one FAIL line with the reason, exits 1 and has its record line;
// a --log FILE takes the record instead of the data folder's.
TEST_F(CmdProvision, RefusedLoginFailsWithTheReason)
{
    SetServer(server->Url(), QStringLiteral("wrong"));
    const QString log = program.Path(QStringLiteral("bench-3.csv"));
    const CliRun run = RunCliOn(Args({"--log", log}));
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, QStringLiteral("FAIL - Login refused for Norv/tester\n"));
    const QList<QStringList> record = Record(log);
    ASSERT_EQ(record.size(), 1);
    EXPECT_EQ(record[0].value(kOutcome), "FAIL");
    EXPECT_EQ(record[0].value(kReason), "Login refused for Norv/tester");
    EXPECT_FALSE(QFile::exists(TStationLog::DefaultFileName()));
}

// The port's own reason (as the tool's box and `capture` give it) is the unit's.
TEST_F(CmdProvision, APortThatCannotBeOpenedFailsWithTheReason)
{
    const CliRun run = RunCliOn(Args({}));
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("FAIL - Cannot open %1/com1: ").arg(PortDir())))
        << run.out.toStdString();
    EXPECT_EQ(run.out.count('\n'), 1);
    EXPECT_TRUE(Claims().isEmpty());
}

TEST_F(CmdProvision, BadArgumentsAreUsageErrors)
{
    const QList<QStringList> cases = {
        {"Com1"},
        {"Com1", "--baud", "115200", "--count", "0"},
        {"Com1", "--baud", "115200", "--flags", "0001"},
        {"Com1", "--baud", "115200", "--appeui", "XYZ"},
        {"Com1", "--baud", "115200", "--timeout", "0"},
        {"ttyS0", "--baud", "115200"},
    };
    for (const QStringList& args : cases) {
        const CliRun run = RunCliOn(QStringList{"provision"} + args);
        EXPECT_EQ(run.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage: kv2907 provision PORT --baud N")) << run.err.toStdString();
    }
}

} // namespace
