/*
 * Checks the decode command, which turns a serial capture into one event per line: "mon" and
 * "term" text lines, "rec" name/value entries, "csErr" counts, and "blob" or "blob-bad" binary
 * records. Each capture is fed as standard input through the in-process runner, except where a
 * file argument or the real executable on a pipe is tested. The last test drives the runner with a
 * custom endless device and in-memory buffers. It checks that decoding starts before the input
 * ends and that a line with no end is cut into bounded pieces.
 */
#include "CliRunner.h"
#include "app/DecodeLines.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A capture written as a string literal that may hold zero bytes.
template <size_t N>
QByteArray B(const char (&bytes)[N])
{
    // N - 1 drops only the literal's terminating zero, so zero bytes inside the capture are kept.
    // Building the array from a plain char pointer would stop at the first zero.
    return QByteArray(bytes, N - 1);
}

// A name/value record with its checksum.
QByteArray Entry(const QByteArray& name, const QByteArray& value)
{
    // The checksum covers the name, '=', the value and the closing '|'. It starts at 0xA5 and adds
    // each byte modulo 256. For "T=21|": A5+54=F9, +3D=36, +32=68, +31=99, +7C=15. That gives the
    // "15" used in the cases below.
    const QByteArray summed = name + '=' + value + '|';
    uint8_t cs = 0xA5;
    for (char c : summed)
        cs = static_cast<uint8_t>(cs + static_cast<uint8_t>(c));
    // Uppercase hex, padded to two digits, so a sum below 0x10 still takes two characters.
    return "~|" + summed + QByteArray::number(cs, 16).toUpper().rightJustified(2, '0') + '|';
}

CliRun Decode(const QByteArray& capture)
{
    // Without a file argument, the decode command reads the capture from standard input.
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
        {"LF ignored, control characters as full stops, DEL escaped", "a\tb\n\x7F\x01\r", "mon a.b\\x7F.\n"},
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
        {"control characters of names and values escaped", Entry("a\x1B[2J", "\x07\t\x85"),
         "rec a\\x1B[2J=\\x07\\t\\u0085\n"},
    };
    // Every case must succeed, print nothing on standard error, and match byte for byte. Raw bytes
    // are compared because names and values come out as UTF-8.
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
    // One entry and then an unfinished terminal byte, so the output shows that a file ends the
    // same way standard input does.
    f.write("~|T=21|15|\xC1");
    f.close();

    // The standard input text must not show up in the output: once a file is named, only the file
    // is decoded.
    CliRun run = RunCliOn({QStringLiteral("decode"), file}, "ignored\r");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "rec T=21\nterm A\n");

    run = RunCliOn({QStringLiteral("decode"), dir.filePath(QStringLiteral("missing.bin"))});
    EXPECT_EQ(run.code, 1);
    // Errors carry the program and command name as a prefix before the message.
    EXPECT_TRUE(run.err.startsWith("kv2907 decode: Cannot open ")) << run.err.toStdString();

    run = RunCliOn({QStringLiteral("decode"), file, file});
    EXPECT_EQ(run.code, 2);
    // An unknown option is a usage error, the same as a second file.
    run = RunCliOn({QStringLiteral("decode"), QStringLiteral("--hex")});
    EXPECT_EQ(run.code, 2);
}

// The real program on a pipe, as an engineer runs it.
TEST(CmdDecode, ProgramReadsStandardInput)
{
    QProcess p;
    // KV_BIN_DIR is a compile-time path to the built executable. It is used so the real pipe
    // handling is tested, not only the runner.
    p.start(QStringLiteral(KV_BIN_DIR "/kv2907"), {QStringLiteral("decode")});
    ASSERT_TRUE(p.waitForStarted(10000));
    // A blob record followed by a finished text line. This checks that the binary record doesn't
    // swallow the text after it.
    p.write(B("\x7E\x26\x05\x00\x02\x0A\x14\xCA\x7C") + "done\r");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput(), "blob 5 2 10,20\nmon done\n");
}

// Endless input: what was read is decoded while more comes, and a line that never ends goes out
// in pieces, so memory does not grow with the input.
TEST(CmdDecode, DecodesAsItReadsInBoundedMemory)
{
    // Zero bytes without end, up to a stated amount; notes how much output there was when half
    // of it had been read.
    class TZeros : public QIODevice
    {
    public:
        TZeros(qint64 total, const QByteArray& out) : m_total(total), m_out(out) {}
        // Reporting the device as sequential makes the decoder treat it like a pipe, with no size
        // known in advance.
        bool isSequential() const override { return true; }
        // Stays -1 until half the input has been handed out, then holds the output size at that
        // moment.
        qint64 outAtHalf = -1;

    protected:
        qint64 readData(char* data, qint64 maxSize) override
        {
            // Hands out at most what is left of the total. Returning 0 at the end signals end of
            // input.
            const qint64 n = std::min(maxSize, m_total - m_read);
            std::fill_n(data, n, '\0');
            m_read += n;
            // m_out refers to the same array the output buffer writes into, so its size here shows
            // how much the decoder had already written.
            if (outAtHalf < 0 && m_read >= m_total / 2)
                outAtHalf = m_out.size();
            return n;
        }
        // The device is read-only, so writes fail.
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        qint64 m_total;
        qint64 m_read = 0;
        // A reference rather than a copy, so it sees output written after construction. The array
        // must outlive the device.
        const QByteArray& m_out;
    };
    constexpr qint64 kTotal = 4 * 1024 * 1024;
    QByteArray outBytes, errBytes;
    TZeros in(kTotal, outBytes);
    QBuffer out(&outBytes), err(&errBytes);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // TCliIo hands the runner the endless device and two in-memory buffers in place of the
    // process's standard streams.
    ASSERT_EQ(RunCli({QStringLiteral("decode")}, TCliIo{&in, &out, &err}), 0) << errBytes.toStdString();
    // Output written before half the input was read proves decoding keeps pace with reading rather
    // than waiting for the end.
    EXPECT_GT(in.outAtHalf, 0);
    const QList<QByteArray> lines = outBytes.split('\n');
    // Zero bytes are control characters shown as '.', and they never end a line. So the output is
    // one piece per kMaxDecodeLine bytes. Splitting on '\n' leaves one empty element after the
    // final newline, hence the + 1.
    EXPECT_EQ(lines.size(), kTotal / kMaxDecodeLine + 1);
    EXPECT_EQ(lines.first(), "mon " + QByteArray(kMaxDecodeLine, '.'));
}
