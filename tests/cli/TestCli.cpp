#include "CliRunner.h"
#include "VersionTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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

// Every subcommand parses its arguments one way: the same faults give the same texts, exit 2
// and the subcommand's usage, before anything is read, opened or asked of a server.
TEST(Cli, ArgumentFaultsGiveTheSameTextsInEverySubcommand)
{
    struct Case
    {
        QStringList args;
        QString text;
    };
    const QString key = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    const std::vector<Case> cases = {
        {{"crc32", "--bogus"}, "unknown option \"--bogus\""},
        {{"ehx", "--bogus", "f.ehx"}, "unknown option \"--bogus\""},
        {{"download", "Com1", "f.ehx", "--baud", "9600", "--bogus"}, "unknown option \"--bogus\""},
        {{"ehx", "f.ehx", "--image-out"}, "--image-out needs PATH"},
        {{"deveui", "0011223344556677", "--data-dir"}, "--data-dir needs DIR"},
        {{"decode", "--link-key"}, "--link-key needs HEX"},
        {{"capture", "Com1", "--baud"}, "--baud needs N"},
        {{"ports", "--port-dir"}, "--port-dir needs DIR"},
        {{"keysvr", "keys", "X", "--flags"}, "--flags needs FFFFF"},
        {{"crc32", "a", "b"}, "too many arguments"},
        {{"envelope", "seal", key, "extra"}, "too many arguments"},
        {{"ports", "extra"}, "too many arguments"},
        {{"ehx"}, "FILE is missing"},
        {{"deveui"}, "HWID is missing"},
        {{"aes128", "encrypt", key}, "DATAHEX is missing"},
        {{"download", "Com1"}, "FILE is missing"},
        {{"keysvr", "keys"}, "HWID is missing"},
        {{"capture", "Com1", "--baud", "9600", "--out", "x"}, "--seconds is missing"},
        {{"download", "Com1", "f.ehx"}, "--baud is missing"},
        {{"ehx", "a", "--image-out", "x", "--image-out", "y"}, "--image-out given twice"},
        {{"download", "Com1", "f", "--baud", "0"},
         "--baud needs a whole number from 1 to 100000000, not \"0\""},
        {{"capture", "Com1", "--baud", "fast", "--seconds", "1", "--out", "x"},
         "--baud needs a whole number from 1 to 100000000, not \"fast\""},
        {{"capture", "Com1", "--baud", "9600", "--seconds", "nan", "--out", "x"},
         "--seconds needs a number from 0.001 to 86400, not \"nan\""},
        {{"download", "Com1", "f", "--baud", "9600", "--timeout", "inf"},
         "--timeout needs a number from 0.001 to 1e+06, not \"inf\""},
        {{"download", "ttyS0", "f", "--baud", "9600"}, "PORT needs Com<n> or a device path, not \"ttyS0\""},
        {{"capture", "Com0", "--baud", "9600", "--seconds", "1", "--out", "x"},
         "PORT needs Com<n> or a device path, not \"Com0\""},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCliOn(c.args);
        const QString name = c.args.first();
        EXPECT_EQ(run.code, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err.section('\n', 0, 0), QStringLiteral("kv2907 %1: %2").arg(name, c.text))
            << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage: kv2907 ") + name))
            << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.args.join(' ').toStdString();
    }
}

TEST(Cli, SubcommandHelpAndEndOfOptions)
{
    const CliRun help = RunCliOn({QStringLiteral("ehx"), QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: kv2907 ehx FILE")));

    // After "--" a name that looks like an option is a plain argument.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("--help")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("123456789");
    f.close();
    QDir::setCurrent(dir.path());
    const CliRun crc = RunCliOn({QStringLiteral("crc32"), QStringLiteral("--"), QStringLiteral("--help")});
    QDir::setCurrent(QDir::rootPath());
    EXPECT_EQ(crc.code, 0) << crc.err.toStdString();
    EXPECT_EQ(crc.out, QStringLiteral("CBF43926\n"));
}
