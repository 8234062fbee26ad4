#include "CliRunner.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A capture written as a string literal that may hold zero bytes.
template <size_t N>
QByteArray B(const char (&bytes)[N])
{
    return QByteArray(bytes, N - 1);
}

CliRun Decode(const QByteArray& capture)
{
    return RunCliOn({QStringLiteral("decode")}, capture);
}

} // namespace

TEST(CmdDecode, EventsInStreamOrder)
{
    const struct
    {
        const char* what;
        QByteArray capture;
        QByteArray out;
    } cases[] = {
        {"monitor and terminal lines", "ab\r\n\xC1\xC2\x8D\x8A", "mon ab\nterm AB\n"},
        {"LF ignored, control characters as full stops", "a\tb\n\x7F\x01\r", "mon a.b\x7F.\n"},
        {"empty lines", "\r\r\x8D", "mon \nmon \nterm \n"},
        {"unfinished lines at the end, monitor first", "\xC1x", "mon x\nterm A\n"},
        {"a line is printed when it ends", "a~|T=21|15|b\r", "rec T=21\nmon ab\n"},
        {"entries", "~|Vbat=3.61|B3|~|=5|93|~|cfg=a=b|8E|", "rec Vbat=3.61\nrec =5\nrec cfg=a=b\n"},
        {"bytes of names and values as UTF-8", "~|n\xE9=\xFF|B4|", "rec n\xC3\xA9=\xC3\xBF\n"},
        {"rejected entries count on", "~|T=21|16|~|T=21|015|~|T=21|15|", "csErr 1\ncsErr 2\nrec T=21\n"},
        {"tilde and next byte dropped", "~xok\r", "mon ok\n"},
        {"blob of bytes", B("\x7E\x26\x05\x00\x02\x0A\x14\xCA\x7C"), "blob 5 2 10,20\n"},
        {"FFT words, odd last byte ignored", B("~&\x01\x00\x05\xE8\x03\xFF\xFF\x07\x9B|"),
         "blob 1 5 1000,65535\n"},
        {"scope words are signed", B("~&\x03\x00\x04\xFF\xFF\x00\x80\x2A|"), "blob 3 4 -1,-32768\n"},
        {"other types as bytes", B("~&\x09\x00\x03\x01\x02\xFF\xB3|"), "blob 9 3 1,2,255\n"},
        {"size 0", B("~&\x06\x00\x00\xAB|"), "blob 6 0 \n"},
        {"bad checksum, then the end byte is text", B("~&\x05\x00\x01\x01\x00|\r"), "blob-bad 5 1\nmon |\n"},
        {"bad end byte", B("~&\x05\x00\x01\x01\xAC!"), "blob-bad 5 1\n"},
        {"an unfinished record prints nothing", "x\r~|T=2", "mon x\n"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        const CliRun run = Decode(c.capture);
        EXPECT_EQ(run.code, 0) << c.what;
        EXPECT_EQ(run.outBytes, c.out) << c.what;
        EXPECT_TRUE(run.err.isEmpty()) << c.what;
    }
}

TEST(CmdDecode, ReadsAFileAndReportsProblems)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("capture.bin"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("~|T=21|15|\xC1");
    f.close();

    CliRun run = RunCliOn({QStringLiteral("decode"), file}, "ignored\r");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "rec T=21\nterm A\n");

    run = RunCliOn({QStringLiteral("decode"), dir.filePath(QStringLiteral("missing.bin"))});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.startsWith("kv2907 decode: cannot read ")) << run.err.toStdString();

    run = RunCliOn({QStringLiteral("decode"), file, file});
    EXPECT_EQ(run.code, 2);
    run = RunCliOn({QStringLiteral("decode"), QStringLiteral("--hex")});
    EXPECT_EQ(run.code, 2);
}

// The real program on a pipe, as an engineer runs it.
TEST(CmdDecode, ProgramReadsStandardInput)
{
    QProcess p;
    p.start(QStringLiteral(KV_BIN_DIR "/kv2907"), {QStringLiteral("decode")});
    ASSERT_TRUE(p.waitForStarted(10000));
    p.write(B("\x7E\x26\x05\x00\x02\x0A\x14\xCA\x7C") + "done\r");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput(), "blob 5 2 10,20\nmon done\n");
}
