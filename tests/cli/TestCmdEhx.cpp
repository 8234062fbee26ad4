/*
 * Tests the ehx command, which reads a firmware file made of header lines ("F", "H", "S", "|" for
 * the long description) and hex records. It prints the header fields, then "--", then one line per
 * record problem or end of file, then the byte range and an error count. With --image-out it also
 * writes a fixed-size image padded with 0xFF. The tests cover missing or damaged input, escaping
 * of control characters in header text, reading a pipe once, and refusing image targets that are
 * not regular files.
 */
#include "CliRunner.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Four bytes 01 02 03 04 at address 0, and the end-of-file record.
const QByteArray kRecords = ":0400000001020304F2\r\n:00000001FF\r\n";

} // namespace

TEST(CmdEhx, PrintsHeaderThenLoaderLines)
{
    QTemporaryDir dir;
    const QString file =
        WriteFile(dir, "fw.ehx", "F 1.02\r\nH KV2907-V4\r\nS Test build\r\n|one\r\n| two \r\n" + kRecords);
    const CliRun run = RunCliOn({"ehx", file});
    EXPECT_EQ(run.code, 0);
    // "|" lines are trimmed and joined, each followed by an escaped CR LF, so " two " becomes
    // "two\r\n". The header ends at "--" before the loader's own lines.
    EXPECT_EQ(run.out, "FWID=1.02\n"
                       "HWID=KV2907-V4\n"
                       "shortdesc=Test build\n"
                       "longdesc=one\\r\\ntwo\\r\\n\n"
                       "--\n"
                       "Eof\n"
                       "Bytes  4[000000..000003]\n"
                       "Errors 0\n");
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(CmdEhx, MissingFieldsAndBadRecords)
{
    QTemporaryDir dir;
    // The first record's checksum is F3 where F2 is right, and ":123" is too short to be a record.
    // Both count as errors, and no data bytes are kept.
    const QString file = WriteFile(dir, "bad.ehx", ":0400000001020304F3\r\n:123\r\n:00000001FF\r\n");
    const CliRun run = RunCliOn({"ehx", file});
    EXPECT_EQ(run.code, 0);
    // Missing header fields print "?". An empty long description prints nothing after '='.
    EXPECT_EQ(run.out, "FWID=?\n"
                       "HWID=?\n"
                       "shortdesc=?\n"
                       "longdesc=\n"
                       "--\n"
                       "HexRecord invalid CS\n"
                       "Hexrecord too small\n"
                       "Eof\n"
                       "Bytes  0[7FFFFFFF..FFFFFFFF]\n"
                       "Errors 2\n");
}

TEST(CmdEhx, WritesTheImage)
{
    QTemporaryDir dir;
    const QString file = WriteFile(dir, "fw.ehx", kRecords);
    const QString out = dir.filePath("image.bin");
    ASSERT_EQ(RunCliOn({"ehx", file, "--image-out", out}).code, 0);
    QFile image(out);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray bytes = image.readAll();
    // The image has the same fixed size however few bytes the records hold. Only the four bytes
    // given by the records differ from the 0xFF fill.
    ASSERT_EQ(bytes.size(), 130560);
    EXPECT_EQ(bytes.left(4), "\x01\x02\x03\x04");
    EXPECT_EQ(bytes.count(char(0xFF)), 130560 - 4);

    // The parent folders don't exist, so the write fails and the command exits with 1.
    const CliRun unwritable = RunCliOn({"ehx", file, "--image-out", dir.filePath("no/such/dir/image.bin")});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_TRUE(unwritable.err.contains("Cannot write image")) << unwritable.err.toStdString();
}

TEST(CmdEhx, FailuresAndUsage)
{
    QTemporaryDir dir;
    const CliRun missing = RunCliOn({"ehx", dir.filePath("none.ehx")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.contains("Cannot read firmware file")) << missing.err.toStdString();

    const QString file = WriteFile(dir, "fw.ehx", kRecords);
    // In order: no file, --image-out without a value, an unknown option, and a second file. Each
    // must exit with 2 and print nothing on standard output.
    for (const QStringList& args : {QStringList{"ehx"}, QStringList{"ehx", file, "--image-out"},
                                    QStringList{"ehx", file, "--verbose"}, QStringList{"ehx", file, file}}) {
        const CliRun run = RunCliOn(args);
        EXPECT_EQ(run.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// Header fields come from the file: their control characters are shown escaped.
TEST(CmdEhx, ControlCharactersOfTheHeaderAreEscaped)
{
    QTemporaryDir dir;
    const QString file =
        WriteFile(dir, "fw.ehx", "F 1.0\x1B]0;owned\x07.\r\nH K\x1B[2JV\r\nS a\tb\r\n" + kRecords);
    const CliRun run = RunCliOn({"ehx", file});
    EXPECT_EQ(run.code, 0);
    // Each control byte appears as a \xNN escape, and a tab as \t. So terminal escape sequences in
    // a firmware header reach the screen as plain text.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("FWID=1.0\\x1B]0;owned\\x07.\n"
                                                  "HWID=K\\x1B[2JV\n"
                                                  "shortdesc=a\\tb\n")))
        << run.out.toStdString();
}

// A pipe is read once: header and image both come from it (the real program on /dev/stdin).
TEST(CmdEhx, ReadsAPipeOnce)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("image.bin");
    QProcess p;
    // /dev/stdin can only be read once. The header and the image both being right shows the
    // command reads the file a single time and uses that data for both.
    p.start(QStringLiteral(KV_BIN_DIR "/kv2907"), {"ehx", "/dev/stdin", "--image-out", out});
    p.write("F 2.0\r\n" + kRecords);
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.startsWith("FWID=2.0\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Bytes  4[000000..000003]\n")) << text.toStdString();
    EXPECT_EQ(ReadBytes(out).left(4), "\x01\x02\x03\x04");
}

// --image-out onto a FIFO or a device is refused; the FIFO stays a FIFO.
TEST(CmdEhx, ImageGoesOnlyToARegularFileOrANewPath)
{
    QTemporaryDir dir;
    const QString file = WriteFile(dir, "fw.ehx", kRecords);
    const QString fifo = dir.filePath("fifo");
    // A named pipe would block a writer until a reader opens it, so refusing it without opening
    // matters.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& target : {fifo, QStringLiteral("/dev/null")}) {
        const CliRun run = RunCliOn({"ehx", file, "--image-out", target});
        EXPECT_EQ(run.code, 1) << target.toStdString();
        // Only the first line of the error is compared.
        EXPECT_EQ(run.err.section('\n', 0, 0),
                  QStringLiteral("kv2907 ehx: Cannot write image %1: not a regular file").arg(target));
    }
    struct stat st
    {
    };
    // lstat rather than stat, so a symlink or a file put in place of the FIFO would not pass as
    // still being a FIFO.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
