/*
 * Tests AllocateDevEUI and its pool file. The file holds CRLF-ended lines of NAME=hex plus a Next=
 * line holding the value to hand out next. Each test runs inside a TempProgram, and DevEUIFileName
 * places the pool in that program's folder, so every test starts without a pool. The tests cover
 * the first value from the seed, reuse of stored values, where new and replaced lines go, refusal
 * of damaged or unreadable pools and of bad HWIDs, and two worker processes sharing one pool
 * through different paths.
 */
#include "framework/KvError.h"
#include "framework/ProgramPath.h"
#include "link/DevEUIPool.h"
#include "support/TempProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first DevEUI of an empty pool. The file stores it with 16 digits as 0059AC000014FFFF.
constexpr uint64_t kSeed = 0x59AC000014FFFFull;

QStringList ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splitting leaves an empty last item after the final CRLF, which is dropped. A file written
    // by WriteLines therefore reads back as the same list.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// Members are built in declaration order: program comes first, so DevEUIFileName resolves inside
// the temporary program's folder.
class DevEUIPool : public ::testing::Test
{
protected:
    TempProgram program;
    const QString file = DevEUIFileName();
};

} // namespace

TEST_F(DevEUIPool, FileLivesInTheDataFolder)
{
    EXPECT_EQ(file, program.Path("kv2907tool_Data/HWID_DevEUI.txt"));
}

// The first value from the 14-digit seed is stored with 16 digits, so the device keeps it.
TEST_F(DevEUIPool, FirstAllocationFromTheSeed)
{
    EXPECT_EQ(AllocateDevEUI("0011223344556677"), 0x0059AC000014FFFFull);
    // Adding one to the seed carries into the next digits: 14FFFF + 1 = 150000. A newly made file
    // puts Next first.
    EXPECT_EQ(ReadLines(file), QStringList({"Next=0059AC0000150000", "0011223344556677=0059AC000014FFFF"}));

    const QByteArray before = ReadBytes(file);
    // A known HWID gets its stored value back without the file being rewritten, which the equal
    // bytes show.
    EXPECT_EQ(AllocateDevEUI("0011223344556677"), 0x0059AC000014FFFFull);
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(DevEUIPool, ConsecutiveValuesAndCaseInsensitiveNames)
{
    EXPECT_EQ(AllocateDevEUI("AAAAAAAAAAAAAAAA"), kSeed);
    EXPECT_EQ(AllocateDevEUI("BBBBBBBBBBBBBBBB"), kSeed + 1);
    EXPECT_EQ(ReadLines(file).first(), "Next=0059AC0000150001");
    // Lookup ignores case, so the lower-case name finds the upper-case entry and no line is added.
    // That leaves Next and two HWIDs, three lines in all.
    EXPECT_EQ(AllocateDevEUI("bbbbbbbbbbbbbbbb"), kSeed + 1);
    EXPECT_EQ(ReadLines(file).size(), 3);
}

TEST_F(DevEUIPool, StoredValues)
{
    WriteLines(file, {"# pool", "ABCDEF0123456789=fedcba9876543210", "Next=0000000000001000", "SHORT=12345",
                      "no equals sign", "Last=1"});
    const QByteArray before = ReadBytes(file);
    EXPECT_EQ(AllocateDevEUI("abcdef0123456789"), 0xFEDCBA9876543210ull); // 16 digits: kept
    EXPECT_EQ(ReadBytes(file), before);

    // Any other length gets the next value, in its own line's place.
    EXPECT_EQ(AllocateDevEUI("short"), 0x1000u);
    EXPECT_EQ(ReadLines(file),
              QStringList({"# pool", "ABCDEF0123456789=fedcba9876543210", "Next=0000000000001001",
                           "short=0000000000001000", "no equals sign", "Last=1"}));
    // A line without "=" names nothing; a new HWID goes at the end.
    EXPECT_EQ(AllocateDevEUI("no equals sign"), 0x1001u);
    EXPECT_EQ(ReadLines(file).last(), "no equals sign=0000000000001001");
}

// A damaged pool raises a conversion error and is left as it was.
TEST_F(DevEUIPool, CorruptFileIsNotWritten)
{
    // Each pool lacks a usable Next value or holds an unusable stored value for the HWID asked
    // for. The 17 hex digits exceed 64 bits, and the last file is a single empty line.
    const QStringList cases[] = {
        {"OTHER=0000000000000001"},
        {"Next=59AC00001G"},
        {"Next="},
        {"Next=-5"},
        {"Next=10", "0011223344556677=ZZZZZZZZZZZZZZZZ"},
        {"Next=10000000000000000"},
        {""},
    };
    for (const QStringList& lines : cases) {
        WriteLines(file, lines);
        const QByteArray before = ReadBytes(file);
        try {
            AllocateDevEUI("0011223344556677");
            ADD_FAILURE() << lines.join('|').toStdString();
        } catch (const KvError& e) {
            EXPECT_TRUE(e.message().contains("is not a valid integer value")) << e.message().toStdString();
        }
        // The whole file is compared byte for byte, so even a partial rewrite would show.
        EXPECT_EQ(ReadBytes(file), before) << lines.join('|').toStdString();
    }
}

// A pool that cannot be read fails at once with its cause, not after retries for the lock; a
// FIFO in its place does not hold the lock while it waits for a writer.
TEST_F(DevEUIPool, UnreadablePoolGivesItsCause)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    const struct
    {
        const char* what;
        std::function<void()> make;
        QString reason;
    } cases[] = {
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(file)); }, QStringLiteral("it is a folder")},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); },
         QStringLiteral("not a regular file")},
        {"no permission",
         [&] {
             WriteLines(file, {"Next=0000000000001000"});
             // Only owner write is left, so opening the pool for reading fails with the system's
             // Permission denied.
             ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
         },
         QStringLiteral("Permission denied")},
    };
    for (const auto& c : cases) {
        if (::geteuid() == 0 && QLatin1String(c.what) == QLatin1String("no permission"))
            continue; // the superuser reads it anyway
        c.make();
        try {
            AllocateDevEUI("0011223344556677");
            ADD_FAILURE() << c.what;
        } catch (const KvError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Cannot read file %1: %2").arg(file, c.reason)))
                << c.what << ": " << e.message().toStdString();
        }
        // Restores read permission, then removes whichever folder, FIFO or file the case made. The
        // calls that do not apply just fail.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QDir().rmdir(file);
        QFile::remove(file);
    }
}

// Names that would break the file's lines (or take the pool's own) are refused.
TEST_F(DevEUIPool, UnstorableHWIDsAreRefused)
{
    for (const QString hwid : {"", "next", "NEXT", "A=B", "AB\r\nNext=0000000000000000", "AB\tCD"}) {
        EXPECT_FALSE(ValidHWID(hwid));
        EXPECT_THROW(AllocateDevEUI(hwid), KvError) << hwid.toStdString();
    }
    // None of the refused names created the pool, so names are checked before the file is touched.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(ValidHWID("0011223344556677"));
}

// Two programs allocating from one pool at the same moment, naming it alike or by a symbolic link
// to its folder: every value is handed out once, none is skipped, and "Next" follows the last.
TEST_F(DevEUIPool, TwoProgramsAllocatingAtOnce)
{
    // With 100 HWIDs each, the two workers must hand out kSeed to kSeed + 199 between them and
    // leave Next at kSeed + 200.
    constexpr int kEach = 100;
    const QFileInfo pool(file);
    const QString link = pool.absolutePath() + "_link";
    ASSERT_TRUE(QFile::link(pool.absolutePath(), link));
    // The second worker reaches the pool by the same path, through the linked folder, and through
    // the link and then .. back to the real folder. All three must act as one pool.
    for (const QString& other :
         {file, link + "/" + pool.fileName(), link + "/../" + pool.dir().dirName() + "/" + pool.fileName()}) {
        // Each run starts again from the seed, which the value checks below rely on.
        QFile::remove(file);
        QProcess a, b;
        for (auto [p, path, prefix] :
             {std::tuple{&a, file, "AAAAAAAAAA"}, std::tuple{&b, other, "BBBBBBBBBB"}}) {
            // A worker waits for a line on standard input before it allocates. Both are started
            // first and then released by the two writes below, close together.
            p->start(QStringLiteral(KV_BIN_DIR "/devEUI_worker"), {path, prefix, QString::number(kEach)});
            ASSERT_TRUE(p->waitForStarted(10000));
        }
        a.write("go\n");
        b.write("go\n");
        QMap<QString, uint64_t> given;
        for (QProcess* p : {&a, &b}) {
            ASSERT_TRUE(p->waitForFinished(60000));
            ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            // Each line is 16 characters of HWID (a 10-character prefix plus 6 digits), then '=',
            // then the hex DevEUI from position 17.
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    given.insert(QString::fromLatin1(line.left(16)), line.mid(17).toULongLong(nullptr, 16));
        }
        // 200 distinct names show that every line was read. 200 distinct values, all between kSeed
        // and kSeed + 199, show that none was given twice or skipped.
        ASSERT_EQ(given.size(), 2 * kEach) << other.toStdString();
        QSet<uint64_t> values;
        for (const uint64_t v : given)
            values.insert(v);
        EXPECT_EQ(values.size(), 2 * kEach);
        for (int i = 0; i < 2 * kEach; ++i)
            EXPECT_TRUE(values.contains(kSeed + i)) << i << " " << other.toStdString();

        // The file must hold one Next line plus one line per HWID, and each stored value must
        // equal what its worker printed.
        const QStringList lines = ReadLines(file);
        ASSERT_EQ(lines.size(), 2 * kEach + 1);
        EXPECT_EQ(lines.first(),
                  QStringLiteral("Next=%1").arg(
                      QString::number(kSeed + 2 * kEach, 16).toUpper().rightJustified(16, '0')));
        for (const QString& line : lines.mid(1)) {
            const QString name = line.section('=', 0, 0);
            EXPECT_EQ(line.section('=', 1).toULongLong(nullptr, 16), given.value(name)) << line.toStdString();
        }
    }
    QFile::remove(link);
}
