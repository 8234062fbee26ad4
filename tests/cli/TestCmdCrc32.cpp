/*
 * Runs the crc32 command through the in-process runner on standard input, on a file, and on bad
 * input. Expected output is eight uppercase hex digits and a newline, with exit codes 0 on
 * success, 1 when a file can't be opened and 2 for a usage error.
 */
#include "CliRunner.h"
#include "link/Crc32.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CmdCrc32, StandardInput)
{
    // "123456789" is the standard CRC-32 check string, and CBF43926 is its well-known result.
    // Empty input must still print a zero-padded value and succeed.
    EXPECT_EQ(RunCliOn({"crc32"}, "123456789").out, "CBF43926\n");
    const CliRun empty = RunCliOn({"crc32"});
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.out, "00000000\n");
}

TEST(CmdCrc32, FileLargerThanOneRead)
{
    QTemporaryDir dir;
    QByteArray data(300000, '\0');
    QRandomGenerator rng(5);
    for (char& c : data)
        c = char(rng.bounded(256));
    QFile file(dir.filePath("data.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    const CliRun run = RunCliOn({"crc32", file.fileName()});
    EXPECT_EQ(run.code, 0);
    // The expected text is built from the library's Crc32 over the same bytes, zero-padded to
    // eight hex digits and uppercased. With 300000 bytes, the command has to combine several reads
    // to get the same value.
    EXPECT_EQ(run.out, QStringLiteral("%1\n").arg(Crc32(data), 8, 16, QLatin1Char('0')).toUpper());
}

TEST(CmdCrc32, Failures)
{
    QTemporaryDir dir;
    const CliRun missing = RunCliOn({"crc32", dir.filePath("none")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.contains("Cannot open")) << missing.err.toStdString();

    EXPECT_EQ(RunCliOn({"crc32", "a", "b"}).code, 2);
}
