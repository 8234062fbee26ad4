/*
 * Runs the aes128 subcommand for single-block and two-block encryption and decryption, and checks
 * that malformed arguments give usage errors with exit 2.
 */
#include "CliRunner.h"

#include <gtest/gtest.h>

namespace {
// Sixteen bytes as 32 uppercase hex digits, a valid key for every case.
const QString kKey = QStringLiteral("000102030405060708090A0B0C0D0E0F");
}

TEST(CmdAes128, Fips197Vector)
{
    const CliRun enc = RunCliOn({"aes128", "encrypt", kKey, "00112233445566778899aabbccddeeff"});
    EXPECT_EQ(enc.code, 0);
    EXPECT_EQ(enc.out, "69C4E0D86A7B0430D8CDB78070B4C55A\n");
    // A lowercase key is accepted, and the output is still uppercase hex.
    const CliRun dec = RunCliOn({"aes128", "decrypt", kKey.toLower(), "69C4E0D86A7B0430D8CDB78070B4C55A"});
    EXPECT_EQ(dec.out, "00112233445566778899AABBCCDDEEFF\n");
}

// Electronic code book: equal blocks give equal output.
TEST(CmdAes128, EachBlockOnItsOwn)
{
    const CliRun run = RunCliOn(
        {"aes128", "encrypt", kKey, "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF"});
    // The two 16-byte plaintext blocks are identical, so the output is the same 32-digit
    // ciphertext twice.
    EXPECT_EQ(run.out, "69C4E0D86A7B0430D8CDB78070B4C55A69C4E0D86A7B0430D8CDB78070B4C55A\n");
}

TEST(CmdAes128, BadArgumentsAreUsageErrors)
{
    const QString block = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    // Cases in order: no arguments, data missing, unknown mode, 30-digit key, non-hex key digit,
    // 30-digit data, 33-digit data, and a surplus argument.
    const QStringList cases[] = {
        {"aes128"},
        {"aes128", "encrypt", kKey},
        {"aes128", "scramble", kKey, block},
        {"aes128", "encrypt", kKey.left(30), block},
        {"aes128", "encrypt", kKey.left(31) + "G", block},
        {"aes128", "encrypt", kKey, block.left(30)},
        {"aes128", "encrypt", kKey, block + "0"},
        {"aes128", "encrypt", kKey, block, "extra"},
    };
    for (const QStringList& args : cases) {
        const CliRun run = RunCliOn(args);
        EXPECT_EQ(run.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("usage: kv2907 aes128")) << run.err.toStdString();
    }
}
