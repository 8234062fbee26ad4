/*
 * Checks the text log and the memo-line helpers. Each log call appends a line to a file named
 * after the program and the source, inside a folder for the month. The line holds a local time
 * stamp, a tab and the text, and ends with CR LF. A failed write raises an error that names the
 * file and leaves the log usable, and concurrent writers never interleave lines. The helpers turn
 * a text into one memo line and trim a pane's line count to fit its height.
 */
#include "framework/KvError.h"
#include "framework/MemoLineText.h"
#include "framework/TimeServer.h"
#include "framework/TxtLog.h"
#include "support/MockClock.h"
#include "support/TempProgram.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Gives "(missing)" when the file cannot be opened, so a failed comparison shows that word rather
// than an empty text.
QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(missing)");
}

// The clock at a local wall-clock time.
QDateTime LocalUtc(int y, int mo, int d, int h, int mi, int s)
{
    // Converts the local wall-clock time to UTC, so stamps written in local time match the given
    // values in any time zone.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toUTC();
}

} // namespace

TEST(TxtLog, OneFilePerSourceInAFolderPerMonth)
{
    TempProgram program(QStringLiteral("Tool.exe"));
    MockClock clock(LocalUtc(2016, 9, 30, 23, 59, 58));
    // Clears any server clock offset left by earlier tests, so the stamps are exactly the mock
    // clock's time.
    ResetServerClockOffset();

    TxtLog("MemoMon", "first");
    TxtLog("MemoTerm", "terminal");
    TxtLog("MemoMon", "second");
    // 3000 ms after 23:59:58 is 00:00:01 on 1 October, so this line goes to the 2016-10 folder;
    // the clock stands still otherwise, hence the equal stamps of the first three lines.
    clock.Advance(3000); // into October
    TxtLog("MemoMon", "next month");

    EXPECT_EQ(ReadText(program.Path("logfiles/2016-09/Tool_MemoMon.Log")),
              "2016-09-30 23:59:58\tfirst\r\n2016-09-30 23:59:58\tsecond\r\n");
    EXPECT_EQ(ReadText(program.Path("logfiles/2016-09/Tool_MemoTerm.Log")),
              "2016-09-30 23:59:58\tterminal\r\n");
    EXPECT_EQ(ReadText(program.Path("logfiles/2016-10/Tool_MemoMon.Log")),
              "2016-10-01 00:00:01\tnext month\r\n");
}

TEST(TxtLog, AProgramFileWithoutExtension)
{
    TempProgram program(QStringLiteral("kv2907tool"));
    MockClock clock(LocalUtc(2026, 1, 15, 12, 0, 0));
    // Without an extension the whole program file name becomes the prefix.
    EXPECT_EQ(TxtLogFileName("Events", ServerNow()), program.Path("logfiles/2026-01/kv2907tool_Events.Log"));
}

TEST(TxtLog, AWriteThatFailsNamesTheLogFile)
{
    TempProgram program(QStringLiteral("Tool.exe"));
    MockClock clock(LocalUtc(2016, 9, 16, 10, 0, 0));
    // A plain file named logfiles stops the log folder from being created, so the write must fail.
    QFile blocker(program.Path("logfiles"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    try {
        TxtLog("MemoMon", "text");
        FAIL() << "no error";
    } catch (const KvError& e) {
        EXPECT_TRUE(e.message().startsWith("Error: ")) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(" in kvlib10.TxtLog on " +
                                         program.Path("logfiles/2016-09/Tool_MemoMon.Log")))
            << e.message().toStdString();
    }
    ASSERT_TRUE(QFile::remove(program.Path("logfiles")));
    TxtLog("MemoMon", "the lock was released"); // would hang if the failed write kept the lock
}

TEST(TxtLog, LinesOfThreadsNeverMix)
{
    TempProgram program(QStringLiteral("Tool.exe"));
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                TxtLog("Shared",
                       QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(200, QLatin1Char('x')));
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    const QString text = ReadText(TxtLogFileName("Shared", ServerNow()));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The text ends with CR LF, so the split leaves one empty last element.
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_EQ(lines.size(), kThreads * kLines);
    // A whole-line match fails for any line that took in part of another thread's text; the 200
    // x's make each line long enough for a mixed write to show.
    const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\tthread \\d line \\d+ x{200}$"));
    for (const QString& line : lines)
        EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
}

TEST(MemoLineText, ControlAndNonAsciiCharactersBecomeBars)
{
    EXPECT_EQ(MemoLineText("a\tb"), "a|b");
    EXPECT_EQ(MemoLineText(QString::fromUtf8("\x1F \x7F\xC2\x80\xC3\xA9~")), QString::fromUtf8("| \x7F||~"));
    // CR and LF count as control characters: two bars and no line break.
    EXPECT_EQ(MemoLineText("\r\n"), "||");
    EXPECT_EQ(MemoLineText(""), "");
}

TEST(MemoLineText, APaneKeepsTheLinesThatFitItsHeight)
{
    const struct
    {
        int height;
        int kept;
    } cases[] = {{300, 20}, {299, 20}, {294, 20}, {293, 19}, {28, 1}, {27, 0}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        int lines = 0;
        // A hundred appends, each followed by the trim, so lines ends at the steady count for that
        // height.
        for (int i = 0; i < 100; ++i) {
            ++lines; // append one line
            lines -= MemoLinesToDelete(lines, c.height);
        }
        EXPECT_EQ(lines, c.kept) << c.height;
    }
    // The loop for height 300 keeps 20, so reaching this limit of 21 already deletes one; 25 lines
    // lose 5, down to 20.
    EXPECT_EQ(MemoLineLimit(300), 21);
    EXPECT_EQ(MemoLinesToDelete(20, 300), 0);
    EXPECT_EQ(MemoLinesToDelete(25, 300), 5);
}
