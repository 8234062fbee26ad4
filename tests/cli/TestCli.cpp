/*
 * Checks the kv2907 command line from the outside: what it prints, where it prints it, and which
 * exit code it gives. Most tests go through RunCliOn, which runs the command in-process on
 * buffers. Some tests start the built program with QProcess, or run it through /bin/sh with
 * redirections, so that real standard streams and exit codes are covered. The table-driven tests
 * loop over cases and add the joined arguments to each failure message, so a failing case names
 * itself. Success exits 0, argument faults exit 2 with the usage, and stream or device failures
 * exit 1 with their reason.
 */
#include "CliRunner.h"
#include "VersionTable.h"
#include "support/TempProgram.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Cli, VersionPrintsNameAndVersion)
{
    const CliRun run = RunCliOn({QStringLiteral("--version")});
    EXPECT_EQ(run.code, 0);
    // Adjacent string literals join at compile time, so the expected text is the name, a space,
    // the build's version string and one newline.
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
    // An unknown command counts as a usage fault, so the exit code is 2 and standard output stays
    // empty.
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("unknown command \"frobnicate\"")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("usage: kv2907")));
}

// The real program, as a user runs it: exit codes and streams.
TEST(Cli, ProgramExitCodes)
{
    // KV_BIN_DIR is given at build time, so this test needs the built program to be in that
    // folder.
    const QString exe = QStringLiteral(KV_BIN_DIR "/kv2907");
    QProcess p;
    p.start(exe, {QStringLiteral("--version")});
    // An ASSERT stops the test here, so it never reads an exit code from a program that is still
    // running or hung.
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray("kv2907 " KV_VERSION_STRING "\n"));

    // The same QProcess is started again once the first run has finished.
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
    // Thirty-two hex digits make a 16-byte key that is well formed, so in each case only the
    // listed fault can cause the error.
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
    // Every case must end with exit 2, the fault text as the first stderr line, the subcommand's
    // usage, and an empty stdout.
    for (const Case& c : cases) {
        const CliRun run = RunCliOn(c.args);
        const QString name = c.args.first();
        EXPECT_EQ(run.code, 2) << c.args.join(' ').toStdString();
        // section('\n', 0, 0) keeps the text before the first newline. For example, {"ports",
        // "extra"} must give exactly "kv2907 ports: too many arguments".
        EXPECT_EQ(run.err.section('\n', 0, 0), QStringLiteral("kv2907 %1: %2").arg(name, c.text))
            << c.args.join(' ').toStdString();
        // The usage shown is the subcommand's own usage, not the general one, because the expected
        // text ends with the subcommand name.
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
    // The file's name is "--help", so without "--" the argument would be taken as the help option.
    QFile f(dir.filePath(QStringLiteral("--help")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("123456789");
    f.close();
    // The relative name "--help" resolves against the working directory. That directory is set
    // back to the root before the ASSERT-free checks, so the process does not stay inside a folder
    // that QTemporaryDir deletes.
    QDir::setCurrent(dir.path());
    const CliRun crc = RunCliOn({QStringLiteral("crc32"), QStringLiteral("--"), QStringLiteral("--help")});
    QDir::setCurrent(QDir::rootPath());
    EXPECT_EQ(crc.code, 0) << crc.err.toStdString();
    // The expected text is the checksum of the nine digits written above, in uppercase hex with a
    // newline.
    EXPECT_EQ(crc.out, QStringLiteral("CBF43926\n"));
}

// Output that cannot be written and input that cannot be read fail with their reason and exit 1;
// no subcommand reports success for output that never arrived or takes a closed input as empty.
TEST(Cli, StreamsThatFailExitOneWithTheirReason)
{
    QTemporaryDir dir;
    const QString file = WriteFile(dir, QStringLiteral("data"), "123456789");
    const QString key = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    struct Case
    {
        QStringList args;
        bool outFails; // else the input is closed
        QString error;
    };
    // Only the start of the text is fixed here, because the reason after the colon comes from the
    // failing device.
    const QString noOutput = QStringLiteral("Cannot write standard output: ");
    const QString noInput = QStringLiteral("Cannot read standard input: it is closed");
    const std::vector<Case> cases = {
        {{"--version"}, true, "kv2907: " + noOutput},
        {{"--help"}, true, "kv2907: " + noOutput},
        {{"crc32", file}, true, "kv2907 crc32: " + noOutput},
        {{"envelope", "seal", key}, true, "kv2907 envelope: " + noOutput},
        {{"ehx", file}, true, "kv2907 ehx: " + noOutput},
        {{"crc32"}, false, "kv2907 crc32: " + noInput},
        {{"envelope", "seal", key}, false, "kv2907 envelope: " + noInput},
        {{"decode", "--link-key", key}, false, "kv2907 decode: " + noInput},
    };
    for (const Case& c : cases) {
        // The input has data, so in the output cases any read succeeds and the failure can only
        // come from the write.
        QByteArray inBytes("input"), outBytes, errBytes;
        QBuffer in(&inBytes), out(&outBytes), err(&errBytes);
        if (c.outFails) {
            in.open(QIODevice::ReadOnly);
            // A buffer open for reading only refuses every write, as a full disk does.
            out.open(QIODevice::ReadOnly);
        } else {
            out.open(QIODevice::WriteOnly); // the input stays closed
        }
        err.open(QIODevice::WriteOnly);
        // RunCli is called directly because RunCliOn always opens all three buffers, and these
        // cases need one of them unusable.
        const int code = RunCli(c.args, TCliIo{&in, &out, &err});
        const QString text = QString::fromUtf8(errBytes);
        EXPECT_EQ(code, 1) << c.args.join(' ').toStdString();
        // startsWith also checks the prefix: "kv2907: " for global options and "kv2907 <name>: "
        // for subcommands.
        EXPECT_TRUE(text.startsWith(c.error)) << c.args.join(' ').toStdString() << ": " << text.toStdString();
    }
}

// The same through the real program's standard streams: a full disk, closed streams, a folder.
TEST(Cli, ProgramStreamsThatFailExitOne)
{
    QTemporaryDir dir;
    const QString exe = QStringLiteral(KV_BIN_DIR "/kv2907");
    const QString key = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    struct Case
    {
        QString redirect; // applied by the shell to the program
        QStringList args;
        QString error;
    };
    const std::vector<Case> cases = {
        {">/dev/full", {"envelope", "seal", key}, "Cannot write standard output: "},
        {">/dev/full", {"--version"}, "Cannot write standard output: "},
        {">&-", {"crc32", "/dev/null"}, "Cannot write standard output: it is closed"},
        {"<&-", {"envelope", "seal", key}, "Cannot read standard input: it is closed"},
        {"<\"$1\"", {"crc32"}, "Cannot read standard input: "},
    };
    for (const Case& c : cases) {
        QProcess p;
        // Cases that do not redirect input read an empty null device rather than the test runner's
        // own standard input.
        p.setStandardInputFile(QProcess::nullDevice());
        // $0 is the program, $1 the folder.
        p.start(QStringLiteral("/bin/sh"),
                QStringList{"-c", QStringLiteral("exec \"$0\" ") + c.args.join(' ') + ' ' + c.redirect, exe,
                            dir.path()});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << c.redirect.toStdString() << ": " << err.toStdString();
        EXPECT_TRUE(err.contains(c.error)) << c.redirect.toStdString() << ": " << err.toStdString();
    }
}

// A credentials file that others can read is ignored, and the companion says so.
TEST(Cli, CredentialsOpenToOthersAreNamedOnStandardError)
{
    TempProgram program;
    // The warning expected below names this exact path, so the companion reads the credentials
    // from there.
    const QString cred = program.Path(QStringLiteral("kv2907tool.cred"));
    ASSERT_TRUE(WriteBytes(cred, "[KeysTool]\nPwd=secret\n"));
    QFile f(cred);
    // Owner read and write plus read for group and others is enough for the file to be rejected.
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther));
    const CliRun run = RunCliOn({QStringLiteral("crc32"), QStringLiteral("/dev/null")});
    EXPECT_EQ(run.code, 0);
    // The command still succeeds, and the single warning line is all of standard error.
    EXPECT_EQ(run.err,
              QStringLiteral("kv2907: Credentials file %1 ignored: group or others can read or change "
                             "it (chmod 600 makes it usable)\n")
                  .arg(cred));
    // The password value from the file must never be echoed in the warning.
    EXPECT_FALSE(run.err.contains(QStringLiteral("secret")));

    // With owner-only access the file is accepted and nothing is written to standard error.
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(RunCliOn({QStringLiteral("crc32"), QStringLiteral("/dev/null")}).err.isEmpty());
}
