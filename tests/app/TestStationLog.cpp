/*
 * Tests for TStationLog. It appends one CSV line per unit under a header and makes the folder when
 * needed. It keeps device and server text inside its field. It raises KvError when the file cannot
 * be written or another process keeps the file lock past the wait, and it loses no line when two
 * processes append at once. The fixture points at a file inside a temporary folder.
 */
#include "app/StationLog.h"
#include "framework/FileLock.h"
#include "framework/KvError.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TStationRecord Unit(const QString& hwid)
{
    TStationRecord r;
    // A fixed time and station make every expected line exact; a unit passes unless the test
    // changes it.
    r.Utc = QDateTime(QDate(2026, 12, 13), QTime(7, 5, 9), Qt::UTC);
    r.Station = QStringLiteral("BENCH-3");
    r.Operator = QStringLiteral("jan");
    r.HWID = hwid;
    r.Passed = true;
    return r;
}

class StationLog : public ::testing::Test
{
protected:
    // The "data" subfolder does not exist at first, so the first Append has to create it.
    QString File() const { return dir.filePath(QStringLiteral("data/station-log.csv")); }
    // SkipEmptyParts drops the empty piece after the final newline, so the count equals the number
    // of lines.
    QStringList Lines() const { return ReadText(File()).split('\n', Qt::SkipEmptyParts); }

    QTemporaryDir dir;
};

TEST_F(StationLog, OneLinePerUnitUnderAHeader)
{
    const TStationLog log(File());
    TStationRecord passed = Unit(QStringLiteral("2907A1B2C3D4E5F6"));
    passed.DevEUI = QStringLiteral("0059AC000014FFFF");
    passed.Firmware = QStringLiteral("fw.ehx");
    passed.FirmwareSha256 = QStringLiteral("ab12");
    passed.Flags = QStringLiteral("10010");
    // Of the eight counter values, the expected line holds four columns (4,0,2,0) between flags
    // and outcome.
    passed.Counters = TKeyCounters{5, 2, 10, 0, 2, 0, 100, 4};
    log.Append(passed); // the folder is made as needed
    TStationRecord failed = Unit(QString());
    failed.Passed = false;
    failed.Reason = QStringLiteral("Login refused for Norv/tester");
    log.Append(failed);

    // The failed unit's empty fields stay as bare commas, and the passed line ends with an empty
    // reason after PASS.
    EXPECT_EQ(Lines(), QStringList({
                           TStationLog::Header(),
                           "2026-12-13T07:05:09Z,BENCH-3,jan,2907A1B2C3D4E5F6,0059AC000014FFFF,fw.ehx,ab12,"
                           "10010,4,0,2,0,PASS,",
                           "2026-12-13T07:05:09Z,BENCH-3,jan,,,,,,,,,,FAIL,Login refused for Norv/tester",
                       }));
}

// Device and server texts are outside input: they can neither add fields nor start lines.
TEST_F(StationLog, OutsideTextStaysInItsField)
{
    struct TCase
    {
        QString reason;
        QString field;
    };
    // A comma or a leading or trailing space makes the field quoted, and inner quotes are doubled.
    // CR, LF and tab each become one space, so "\r\n" gives two spaces.
    const QList<TCase> cases = {
        {"a, b", "\"a, b\""},
        {"say \"no\"", "\"say \"\"no\"\"\""},
        {"two\r\nlines\tand a tab", "two  lines and a tab"},
        {" padded ", "\" padded \""},
    };
    for (const TCase& c : cases) {
        TStationRecord r = Unit(QStringLiteral("HW"));
        r.Passed = false;
        r.Reason = c.reason;
        EXPECT_TRUE(TStationLog::Line(r).endsWith(QStringLiteral(",FAIL,") + c.field))
            << TStationLog::Line(r).toStdString();
    }
}

TEST_F(StationLog, AFileThatCannotBeWrittenRaises)
{
    // A folder at the file's path makes the open fail.
    ASSERT_TRUE(QDir().mkpath(File())); // a folder where the file should be
    EXPECT_THROW(TStationLog(File()).Append(Unit(QStringLiteral("HW"))), KvError);
}

// Another program holds the record's lock: an append waits for it and gives up when it is not
// freed in time; once the other program is gone it goes through.
TEST_F(StationLog, SharesItsLockWithOtherPrograms)
{
    const TStationLog log(File());
    log.Append(Unit(QStringLiteral("HW-0")));
    QProcess holder;
    holder.start(QStringLiteral(KV_BIN_DIR "/kv_test_lockhelper"), {QStringLiteral("hold"), File()});
    ASSERT_TRUE(holder.waitForStarted(10000));
    // The helper prints "locked" only once it holds the lock, so the append below meets a held
    // lock.
    ASSERT_TRUE(WaitUntil([&] { return holder.readAllStandardOutput().contains("locked"); }));
    // The short wait makes the blocked append give up quickly. The longer wait is set again before
    // the lock is freed, and since HW-1 is never written the file ends with three lines.
    SetFileLockWaitMs(100);
    EXPECT_THROW(log.Append(Unit(QStringLiteral("HW-1"))), KvError);
    SetFileLockWaitMs(5000);
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    log.Append(Unit(QStringLiteral("HW-2")));
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains(",HW-0,"));
    EXPECT_TRUE(lines[2].contains(",HW-2,"));
}

// Two programs append at the same time: one header, every line whole, none lost.
TEST_F(StationLog, TwoProgramsAppendingAtOnceKeepEveryLine)
{
    constexpr int kEach = 1000;
    QProcess other;
    other.start(QStringLiteral(KV_BIN_DIR "/kv_test_stationlog"),
                {File(), QString::number(kEach), QStringLiteral("other")});
    ASSERT_TRUE(other.waitForStarted(10000));
    // This program starts once the other is writing.
    ASSERT_TRUE(WaitUntil([&] { return Lines().size() > 1 || other.state() == QProcess::NotRunning; }));
    const TStationLog log(File());
    for (int i = 1; i <= kEach; ++i)
        log.Append(Unit(QStringLiteral("this-%1").arg(i)));
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();

    const QStringList lines = Lines();
    // One header plus both writers' lines. Each line must have 14 fields and a distinct HWID, so
    // no line was split or merged.
    ASSERT_EQ(lines.size(), 1 + 2 * kEach);
    EXPECT_EQ(lines.first(), TStationLog::Header());
    QSet<QString> hwids;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(',');
        ASSERT_EQ(fields.size(), 14) << line.toStdString();
        hwids.insert(fields[3]);
    }
    EXPECT_EQ(hwids.size(), 2 * kEach);
    EXPECT_TRUE(hwids.contains("this-1") && hwids.contains("other-1000"));
}

} // namespace
