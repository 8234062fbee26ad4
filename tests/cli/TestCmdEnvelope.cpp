/*
 * Tests the envelope command, which seals standard input with a 128-bit key given as 32 hex digits
 * and opens it again. A sealed envelope is a 4-byte header plus whole 16-byte blocks holding the
 * content and 4 more bytes. Opening checks a CRC, so a damaged envelope fails with no output.
 * Input is capped at 16 MiB. The tests use the in-process runner and the real executable on pipes
 * and on /dev/zero.
 */
#include "CliRunner.h"

#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
const QString kKey = QStringLiteral("2B7E151628AED2A6ABF7158809CF4F3C");
}

TEST(CmdEnvelope, SealAndOpen)
{
    const CliRun empty = RunCliOn({"envelope", "seal", kKey});
    EXPECT_EQ(empty.code, 0);
    // Empty input still gives the 4-byte header and one 16-byte block, 20 bytes in all.
    EXPECT_EQ(empty.outBytes.size(), 20);
    EXPECT_EQ(empty.outBytes.left(4), QByteArray("\x04\x00\x00\x00", 4));

    const QByteArray content("thirteen byte");
    const CliRun sealed = RunCliOn({"envelope", "seal", kKey}, content);
    // 13 bytes plus 4 is 17, which needs two blocks, so 4 + 32 = 36 bytes.
    EXPECT_EQ(sealed.outBytes.size(), 36);
    const CliRun opened = RunCliOn({"envelope", "open", kKey}, sealed.outBytes);
    EXPECT_EQ(opened.code, 0);
    EXPECT_EQ(opened.outBytes, content);
}

TEST(CmdEnvelope, DamagedEnvelopeFailsWithoutOutput)
{
    QByteArray sealed = RunCliOn({"envelope", "seal", kKey}, "some content").outBytes;
    // Flips one bit inside the encrypted blocks. The CRC check must catch it, and the command must
    // print nothing rather than part of the content.
    sealed[10] = char(sealed[10] ^ 1);
    const CliRun damaged = RunCliOn({"envelope", "open", kKey}, sealed);
    EXPECT_EQ(damaged.code, 1);
    EXPECT_TRUE(damaged.outBytes.isEmpty());
    EXPECT_TRUE(damaged.err.contains("AES Decrypting error: Wrong CRC")) << damaged.err.toStdString();

    // A header with no blocks after it must also fail with a decrypting error.
    const CliRun shortInput = RunCliOn({"envelope", "open", kKey}, QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_EQ(shortInput.code, 1);
    EXPECT_TRUE(shortInput.err.contains("AES Decrypting error: ")) << shortInput.err.toStdString();
}

TEST(CmdEnvelope, BadArgumentsAreUsageErrors)
{
    // In order: a missing key, an unknown mode, and a key too short to be 128 bits.
    for (const QStringList& args : {QStringList{"envelope", "seal"}, QStringList{"envelope", "wrap", kKey},
                                    QStringList{"envelope", "open", "00"}}) {
        const CliRun run = RunCliOn(args);
        EXPECT_EQ(run.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage: kv2907 envelope")) << run.err.toStdString();
    }
}

// Binary data through the real program's standard streams, both ways.
TEST(CmdEnvelope, ProgramPipesBinaryData)
{
    QByteArray content(5000, '\0');
    QRandomGenerator rng(8);
    for (char& c : content)
        c = char(rng.bounded(256));
    // Each run starts its own process, and the write channel is closed so the program sees end of
    // input.
    const auto run = [](const QString& mode, const QByteArray& input) {
        QProcess p;
        p.start(QStringLiteral(KV_BIN_DIR "/kv2907"), {"envelope", mode, kKey});
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    };
    const QByteArray sealed = run("seal", content);
    // For 5000 bytes: (5000 + 4 + 15) / 16 = 313 blocks, so 4 + 5008 = 5012 bytes.
    EXPECT_EQ(sealed.size(), 4 + 16 * ((5000 + 4 + 15) / 16));
    EXPECT_EQ(run("open", sealed), content);
}

// Input past the stated limit is refused with a clear error instead of filling memory.
TEST(CmdEnvelope, InputPastTheLimitIsRefused)
{
    const QByteArray atLimit(16 * 1024 * 1024, 'x');
    // Exactly 16 MiB is still accepted. The limit is inclusive.
    EXPECT_EQ(RunCliOn({"envelope", "seal", kKey}, atLimit).code, 0);

    const CliRun over = RunCliOn({"envelope", "seal", kKey}, atLimit + 'x');
    EXPECT_EQ(over.code, 1);
    EXPECT_TRUE(over.outBytes.isEmpty());
    EXPECT_EQ(over.err, "kv2907 envelope: Standard input is larger than 16777216 bytes\n");

    // The real program on endless input.
    QProcess p;
    // /dev/zero never ends, so the process can only finish if it stops reading at the limit and
    // exits with 1.
    p.setStandardInputFile(QStringLiteral("/dev/zero"));
    p.start(QStringLiteral(KV_BIN_DIR "/kv2907"), {"envelope", "seal", kKey});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(p.readAllStandardError().contains("larger than 16777216 bytes"));
}
