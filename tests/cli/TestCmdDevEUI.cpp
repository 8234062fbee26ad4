/*
 * Tests the deveui command, which gives each HWID a DevEUI from a pool file, HWID_DevEUI.txt, kept
 * in a data folder. The file holds a "Next=" line and one "HWID=DevEUI" line per allocation, each
 * ending in CRLF. A HWID already in the pool gets its stored value back, and a corrupt pool or bad
 * arguments leave the file untouched. The last test starts sixteen real processes on one pool to
 * show that allocation under contention hands out consecutive values without gaps or repeats.
 */
#include "CliRunner.h"
#include "support/TempProgram.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

QString PoolText(const QString& dir)
{
    QFile file(QDir(dir).filePath("HWID_DevEUI.txt"));
    // Returns an empty string when the pool file doesn't exist, which is how the usage test shows
    // nothing was written.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(CmdDevEUI, AllocatesOnceInTheGivenFolder)
{
    QTemporaryDir dir;
    const CliRun first = RunCliOn({"deveui", "0011223344556677", "--data-dir", dir.path()});
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(first.out, "0059AC000014FFFF\n");
    // Asking again for the same HWID returns its stored value and does not advance the counter.
    EXPECT_EQ(RunCliOn({"deveui", "0011223344556677", "--data-dir", dir.path()}).out, "0059AC000014FFFF\n");
    // Options may come before the HWID. The counter carries across the 16-bit boundary, from
    // ...14FFFF to ...150000.
    EXPECT_EQ(RunCliOn({"deveui", "--data-dir", dir.path(), "8899AABBCCDDEEFF"}).out, "0059AC0000150000\n");
    EXPECT_EQ(PoolText(dir.path()), "Next=0059AC0000150001\r\n0011223344556677="
                                    "0059AC000014FFFF\r\n8899AABBCCDDEEFF=0059AC0000150000\r\n");
}

TEST(CmdDevEUI, DefaultsToTheDataFolderOfTheSettings)
{
    TempProgram program;
    // With --settings and no --data-dir, the pool goes into a folder named after the settings
    // file's base name plus "_Data", next to that file.
    const CliRun run = RunCliOn({"deveui", "0011223344556677", "--settings", program.Path("other.ini")});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(PoolText(program.Path("other_Data")).contains("0011223344556677=0059AC000014FFFF"));
}

TEST(CmdDevEUI, CorruptPoolFails)
{
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath("HWID_DevEUI.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Next=XYZ\r\n");
    file.close();
    const CliRun run = RunCliOn({"deveui", "0011223344556677", "--data-dir", dir.path()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("'$XYZ' is not a valid integer value")) << run.err.toStdString();
    // The failed run must not rewrite or extend the corrupt pool.
    EXPECT_EQ(PoolText(dir.path()), "Next=XYZ\r\n");
}

TEST(CmdDevEUI, BadArgumentsAreUsageErrors)
{
    QTemporaryDir dir;
    // In order: no HWID, a HWID containing '=', the reserved name "next", an empty HWID,
    // --data-dir without a value, an extra positional argument, and an unknown option.
    const QStringList cases[] = {
        {"deveui"},
        {"deveui", "A=B", "--data-dir", dir.path()},
        {"deveui", "next", "--data-dir", dir.path()},
        {"deveui", "", "--data-dir", dir.path()},
        {"deveui", "0011223344556677", "--data-dir"},
        {"deveui", "0011223344556677", "extra", "--data-dir", dir.path()},
        {"deveui", "0011223344556677", "--pool", dir.path()},
    };
    for (const QStringList& args : cases) {
        const CliRun run = RunCliOn(args);
        EXPECT_EQ(run.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage: kv2907 deveui")) << run.err.toStdString();
    }
    // No usage error may create or change the pool file.
    EXPECT_TRUE(PoolText(dir.path()).isEmpty());
}

// Many companions started at once on one pool, with the folder named relatively and absolutely:
// each HWID gets its own value, none is skipped, and "Next" follows the last.
TEST(CmdDevEUI, ProgramsAtOnceShareThePool)
{
    QTemporaryDir dir;
    constexpr int kPrograms = 16;
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < kPrograms; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(dir.path());
        // Odd-numbered processes name the folder absolutely, and even ones as "." relative to
        // their working directory. Both spellings must lock and update the same file.
        const QString folder = i % 2 ? dir.path() : QStringLiteral(".");
        p->start(QStringLiteral(KV_BIN_DIR "/kv2907"),
                 {"deveui", QStringLiteral("HW%1").arg(i, 14, 10, QLatin1Char('0')), "--data-dir", folder});
        programs.push_back(std::move(p));
    }
    QSet<QString> given;
    for (const auto& p : programs) {
        ASSERT_TRUE(p->waitForFinished(30000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // trimmed() drops the trailing newline so the value can be compared with the formatted
        // expectations.
        given.insert(QString::fromLatin1(p->readAllStandardOutput()).trimmed());
    }
    QSet<QString> expected;
    // With 16 processes and the pool starting empty, the values must be exactly ...14FFFF through
    // ...15000E, in any order.
    for (qulonglong v = 0x59AC000014FFFFull; v < 0x59AC000014FFFFull + kPrograms; ++v)
        expected.insert(QString::number(v, 16).toUpper().rightJustified(16, '0'));
    EXPECT_EQ(given, expected);
    // "Next" must end at the start value plus 16, so no value was skipped or given twice.
    EXPECT_TRUE(PoolText(dir.path())
                    .startsWith(QStringLiteral("Next=%1\r\n")
                                    .arg(QString::number(0x59AC000014FFFFull + kPrograms, 16)
                                             .toUpper()
                                             .rightJustified(16, '0'))));
}
