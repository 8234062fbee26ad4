#include "framework/KvError.h"
#include "link/EhxFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

// A small file takes memory after its size. One read of the bound kept 32 MiB for every file,
// every time the downloader looked at one (a fuzzing find: 18 inputs a second under the address
// sanitizer).
TEST(EhxFile, SmallFileTakesLittleMemory)
{
    QTemporaryDir dir;
    const QByteArray text = "FKV 1.0\r\n:00000001FF\r\n";
    const QByteArray bytes = ReadEhxBytes(WriteFile(dir, "small.ehx", text));
    EXPECT_EQ(bytes, text);
    EXPECT_LT(bytes.capacity(), 1024 * 1024);
}

TEST(EhxFile, LinesWithoutTheirEnds)
{
    QTemporaryDir dir;
    const auto lines = [](const QString& text) {
        QStringList all;
        ForEachEhxLine(text, [&all](QStringView line) {
            all.append(line.toString());
            return true;
        });
        return all;
    };
    EXPECT_EQ(lines("F1\r\nH2\n\n:00000001FF"), (QStringList{"F1", "H2", "", ":00000001FF"}));
    EXPECT_EQ(lines("F1\r\n\r\n"), (QStringList{"F1", ""}));
    EXPECT_EQ(lines(""), QStringList{});
    EXPECT_EQ(EhxHeaderLines("F1\r\nH2\n:00000001FF\r\nS3\r\n"), (QStringList{"F1", "H2"}));

    // A file of exactly the bound still reads, in several pieces; one byte more does not.
    QByteArray full(kMaxEhxFileSize, '\n');
    EXPECT_EQ(ReadEhxBytes(WriteFile(dir, "full.ehx", full)).size(), kMaxEhxFileSize);
    full.append('\n');
    EXPECT_THROW(ReadEhxBytes(WriteFile(dir, "over.ehx", full)), KvError);
}

// The downloader and the monitor read regular files only: a FIFO without a writer is refused at
// once instead of holding its reader for ever.
TEST(EhxFile, FifoIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fw.ehx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        ReadEhxBytes(fifo);
        FAIL() << "read a FIFO";
    } catch (const KvError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot read firmware file %1: not a regular file").arg(fifo));
    }
}
