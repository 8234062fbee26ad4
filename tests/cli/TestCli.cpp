#include "CliRunner.h"
#include "VersionTable.h"

#include <QProcess>
#include <gtest/gtest.h>

TEST(Cli, VersionPrintsNameAndVersion)
{
    const CliRun run = RunCliOn({QStringLiteral("--version")});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, QStringLiteral("kv2907 " KV_VERSION_STRING "\n"));
}

TEST(Cli, HelpListsUsage)
{
    const CliRun run = RunCliOn({QStringLiteral("--help")});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: kv2907")));
}

TEST(Cli, UnknownCommandIsUsageErrorOnStderr)
{
    const CliRun run = RunCliOn({QStringLiteral("frobnicate")});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("unknown command \"frobnicate\"")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("usage: kv2907")));
}

// The real program, as a user runs it: exit codes and streams.
TEST(Cli, ProgramExitCodes)
{
    const QString exe = QStringLiteral(KV_BIN_DIR "/kv2907");
    QProcess p;
    p.start(exe, {QStringLiteral("--version")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray("kv2907 " KV_VERSION_STRING "\n"));

    p.start(exe, {QStringLiteral("nope")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(p.readAllStandardError().contains("usage: kv2907"));
}
