/*
 * Tests the terminal's pane pieces: how each byte is shown, the time prefix of a line, the pane's
 * line store with its colours and height limit, the bytes a pane sends for a typed line or key,
 * the log pane that turns CR into prefixed lines, and the log file record with its line format,
 * timing fields and failure reports. A MockClock drives time so every interval is exact, and the
 * TEventsSeen sink collects the error lines the log reports.
 */
#include "QtPrint.h"
#include "app/LogPane.h"
#include "app/PaneLine.h"
#include "app/PaneSend.h"
#include "app/PaneText.h"
#include "framework/Colors.h"
#include "framework/DateText.h"
#include "framework/KvError.h"
#include "support/MockClock.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Local time in the pattern the expected log lines carry, so the comparison holds in any time
// zone.
QString Local(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// Gives "<missing>" instead of an empty result when the file cannot be opened, so an expected
// empty file is not mistaken for an absent one.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates or truncates an empty file; the QFile closes it when the function returns.
QString MakeFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}

struct TEventsSeen
{
    QStringList lines;
    TEventsLine Sink()
    {
        // Each reported text is stored with " (red)" added when its colour is clRed, so one string
        // checks both text and colour.
        return [this](const QString& text, uint32_t color) {
            lines.append(text + (color == clRed ? QStringLiteral(" (red)") : QString()));
        };
    }
};

} // namespace

TEST(PaneLine, CharacterRules)
{
    // Bytes below 32 and from 128 up show as '.', while printable ASCII and 127 pass through
    // unchanged.
    const struct
    {
        uint8_t ch;
        QChar shown;
    } rules[] = {{9, '.'},   {0, '.'},          {31, '.'},  {32, ' '}, {'A', 'A'},
                 {'~', '~'}, {127, QChar(127)}, {128, '.'}, {255, '.'}};
    for (const auto& r : rules)
        EXPECT_EQ(PaneCharText(r.ch), r.shown) << int(r.ch);
}

TEST(PaneLine, TimePrefix)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 23, 45, 5));
    // The elapsed milliseconds are right-aligned in five columns; 123456 needs six and is printed
    // whole rather than cut.
    const struct
    {
        qint64 msBefore;
        const char* prefix;
    } prefixes[] = {{2500, "10:23:45 |  2500 | "},
                    {0, "10:23:45 |     0 | "},
                    {99999, "10:23:45 | 99999 | "},
                    {123456, "10:23:45 | 123456 | "}};
    for (const auto& p : prefixes)
        EXPECT_EQ(PaneLinePrefix(now, now.addMSecs(-p.msBefore)), p.prefix);
}

TEST(PaneText, LinesColoursAndLimits)
{
    TPaneText pane;
    pane.SetClientHeight(300);
    // Tabs, CR and LF in an added line each show as '|', and each line keeps the colour it was
    // added with.
    pane.AddMemoLine(QStringLiteral("a\tb"), clBlue);
    pane.AddMemoLine(QStringLiteral("bus line\r\n"), clGreen);
    EXPECT_EQ(pane.Lines(), (QList<TPaneLine>{{"a|b", clBlue}, {"bus line||", clGreen}}));

    // A character goes on the last line and leaves the whole pane in its default colour.
    pane.AppendChar('x');
    EXPECT_EQ(pane.Lines(), (QList<TPaneLine>{{"a|b", std::nullopt}, {"bus line||x", std::nullopt}}));

    TPaneText empty;
    empty.AppendChar('y');
    EXPECT_EQ(empty.Texts(), QStringList({"y"}));

    // The pairs fit (height - 14) / 14 rounded down: (300 - 14) / 14 = 20, (119 - 14) / 14 = 7, 28
    // gives 1 and 27 gives 0.
    const struct
    {
        int height;
        int kept;
    } limits[] = {{119, 7}, {300, 20}, {28, 1}, {27, 0}, {0, 0}};
    for (const auto& l : limits) {
        TPaneText p;
        p.SetClientHeight(l.height);
        for (int i = 0; i < 40; ++i)
            p.AddMemoLine(QString::number(i), clRed);
        ASSERT_EQ(p.Lines().size(), l.kept) << l.height;
        // With nothing kept there is no last line to check; otherwise the newest line "39" must
        // survive, so the oldest are dropped.
        if (l.kept > 0) {
            EXPECT_EQ(p.Texts().last(), "39");
        }
    }

    TPaneText tall;
    tall.SetClientHeight(100000);
    for (int i = 0; i < 130; ++i)
        tall.AddMemoLine(QString::number(i), clBlue);
    // TrimTo keeps the newest 120 of 130 lines, leaving "10" first, and must change the revision.
    const quint64 before = tall.Revision();
    tall.TrimTo(120);
    EXPECT_EQ(tall.Lines().size(), 120);
    EXPECT_EQ(tall.Texts().first(), "10");
    EXPECT_NE(tall.Revision(), before);
    tall.Clear();
    EXPECT_TRUE(tall.Lines().isEmpty());
}

TEST(PaneSend, BytesOnTheLine)
{
    // Pane 1 sends every byte with the top bit set, the CR LF ending too (0x8D 0x8A); pane 0 sends
    // plain bytes, and an empty line is only "\r\n".
    EXPECT_EQ(PaneSendBytes(1, "ab"), QByteArray("\xE1\xE2\x8D\x8A"));
    EXPECT_EQ(PaneSendBytes(0, "ab"), QByteArray("\x61\x62\x0D\x0A"));
    EXPECT_EQ(PaneSendBytes(0, QString::fromUtf8("\xE2\x82\xAC")), QByteArray("\x80\r\n")); // Windows-1252
    EXPECT_EQ(PaneSendBytes(0, ""), QByteArray("\r\n"));

    const struct
    {
        int pane;
        QChar key;
        char byte;
    } keys[] = {{0, 'a', '\x61'},         {1, 'a', '\xE1'},          {0, QChar(0xE9), '\x69'},
                {1, QChar(0xE9), '\xE9'}, {0, QChar(13), '\x0D'},    {1, QChar(13), '\x8D'},
                {0, QChar(8), '\x08'},    {1, QChar(0x20AC), '\xAC'}};
    for (const auto& k : keys)
        EXPECT_EQ(PaneKeyByte(k.pane, k.key), QByteArray(1, k.byte)) << k.pane << " " << int(k.key.unicode());
}

TEST(LogPane, LineEndsPrefixesAndLogLines)
{
    MockClock clock;
    QTemporaryDir dir;
    TEventsSeen events;
    TLogPane pane(events.Sink());
    pane.text.SetClientHeight(300);
    pane.log.Start();
    // t0 is the mock time at Start, against which ONow is checked after the clock moves.
    const QDateTime t0 = Clock::currentDateTime();

    // Text before the first CR stays on the current last line.
    for (char c : QByteArray("ab\tc\n"))
        pane.PaneChar(static_cast<uint8_t>(c), true);
    EXPECT_EQ(pane.text.Texts(), QStringList({"ab.c"}));
    EXPECT_EQ(pane.log.LogStr, "ab.c");

    // The 2500 ms advance appears in the interval field of the prefix the next CR writes, and ONow
    // moves to the same time.
    clock.Advance(2500);
    // CR starts a new blue line holding only the prefix and empties the log's current string.
    pane.PaneChar(13, true);
    const QString prefix = TimeToText("hh:mm:ss", Clock::currentDateTime()) + " |  2500 | ";
    ASSERT_EQ(pane.text.Lines().size(), 2);
    EXPECT_EQ(pane.text.Lines()[1], (TPaneLine{prefix, clBlue}));
    EXPECT_EQ(pane.log.LogStr, "");
    EXPECT_EQ(pane.log.ONow, t0.addMSecs(2500));

    pane.PaneChar('d', true);
    EXPECT_EQ(pane.text.Lines()[1], (TPaneLine{prefix + "d", std::nullopt}));

    // Without "Time" a CR starts an empty line.
    pane.PaneChar(13, false);
    EXPECT_EQ(pane.text.Texts().last(), "");

    // While logging, each line end writes the line; without logging nothing is written.
    const QString file = MakeFile(dir, "mon.txt");
    pane.log.FileName = file;
    // FileName is set but LogOn is still false, so this line end writes nothing.
    pane.PaneChar('z', false);
    pane.PaneChar(13, false);
    EXPECT_EQ(ReadFile(file), "");
    pane.LogOn = true;
    // The 0x01 byte appears as '.' in the written line as well, and the line ends in CR LF.
    for (char c : QByteArray("x\x01y\r"))
        pane.PaneChar(static_cast<uint8_t>(c), false);
    EXPECT_TRUE(ReadFile(file).endsWith(" | x.y\r\n")) << ReadFile(file).toStdString();
    EXPECT_TRUE(events.lines.isEmpty());
}

// Each log line carries the time of the previous write and the interval between the two writes
// before it.
TEST(LogFileRec, LineFormatAndTimeSequence)
{
    MockClock clock;
    QTemporaryDir dir;
    TEventsSeen events;
    TLogFileRec log(events.Sink());
    log.Start();
    const QString file = MakeFile(dir, "log.txt");

    const QDateTime t0 = Clock::currentDateTime();
    // Both first flags follow whether the file exists; the third is false only for switching on.
    EXPECT_EQ(log.LogOnChanged(file, true), (TLogControls{true, true, false}));
    clock.Advance(1500);
    const QDateTime t1 = Clock::currentDateTime();
    log.LogLine("A");
    clock.Advance(2300);
    const QDateTime t2 = Clock::currentDateTime();
    log.LogLine("B");
    clock.Advance(100000);
    EXPECT_EQ(log.LogOnChanged(file, false), (TLogControls{true, true, true}));

    // The start marker has "-" and 0.0, A gets t0 and 0.0, B gets t1 and 1.5 (the 1500 ms from t0
    // to t1), and the stop marker gets t2 and 2.3.
    const QString expected = QStringLiteral("-    0.0 | ------- Terminal log started -------\r\n") +
                             Local(t0) + "    0.0 | A\r\n" + Local(t1) + "    1.5 | B\r\n" + Local(t2) +
                             "    2.3 | ------- Terminal log stopped -------\r\n";
    EXPECT_EQ(QString::fromUtf8(ReadFile(file)), expected);
    EXPECT_TRUE(events.lines.isEmpty());

    // A long interval widens the field.
    clock.Advance(1234567);
    // C shows 100.0, the 100000 ms between B and the stop marker; D then shows the 1234567 ms
    // before C as 1234.6.
    log.LogLine("C");
    EXPECT_TRUE(ReadFile(file).endsWith(" 100.0 | C\r\n"));
    log.LogLine("D");
    EXPECT_TRUE(ReadFile(file).endsWith(" 1234.6 | D\r\n"));
}

TEST(LogFileRec, FailuresAndControls)
{
    MockClock clock;
    QTemporaryDir dir;
    TEventsSeen events;
    TLogFileRec log(events.Sink());
    log.Start();
    const QString missing = dir.filePath("missing.txt");

    // A file that does not exist: the buttons are disabled, and a "Log On" left down writes
    // "Error in log" for every line without creating the file; the times still move on.
    EXPECT_EQ(log.LogOnChanged(missing, true), (TLogControls{false, false, false}));
    clock.Advance(1000);
    log.LogLine("A");
    EXPECT_EQ(events.lines, QStringList({"Error in log (red)", "Error in log (red)"}));
    EXPECT_FALSE(QFile::exists(missing));
    // Even though nothing is written, T1 becomes the current time and T2 the 1000 ms since the
    // switch-on.
    EXPECT_EQ(log.T1, Clock::currentDateTime());
    EXPECT_EQ(log.T2, 1000);

    // Switching off for a file that is gone writes no stop marker.
    events.lines.clear();
    EXPECT_EQ(log.LogOnChanged(missing, false), (TLogControls{false, false, true}));
    EXPECT_TRUE(events.lines.isEmpty());

    const QString file = MakeFile(dir, "a.txt");
    // Selecting an existing file enables both buttons and stores the name; a missing one disables
    // them but is still stored.
    EXPECT_EQ(log.LogFileSelected(file), (TLogControls{true, true, true}));
    EXPECT_EQ(log.FileName, file);
    EXPECT_EQ(log.LogFileSelected(missing), (TLogControls{false, false, true}));
    EXPECT_EQ(log.FileName, missing);
}

TEST(LogFileRec, WriteFailureIsReportedOnce)
{
    MockClock clock;
    QTemporaryDir dir;
    TEventsSeen events;
    // A device that opens but refuses to write.
    TLogFileRec log(events.Sink(), [](const QString&, QIODevice::OpenMode) -> std::unique_ptr<QIODevice> {
        // The buffer is opened read-only so every write to it fails; each logged line then reports
        // one error.
        auto dev = std::make_unique<QBuffer>();
        dev->open(QIODevice::ReadOnly);
        return dev;
    });
    log.Start();
    log.FileName = MakeFile(dir, "x.txt");
    log.LogLine("A");
    log.LogLine("B");
    EXPECT_EQ(events.lines, QStringList({"Error in log (red)", "Error in log (red)"}));
}

TEST(LogFileRec, ClearLogFile)
{
    QTemporaryDir dir;
    TLogFileRec log({});
    const QString file = MakeFile(dir, "c.txt");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write("old lines\r\n");
    f.close();

    // Clearing empties an existing file and makes it the log file; for a missing one the name is
    // stored but no file is created.
    log.ClearLogFile(file);
    EXPECT_EQ(log.FileName, file);
    EXPECT_EQ(ReadFile(file), "");

    const QString missing = dir.filePath("none.txt");
    log.ClearLogFile(missing);
    EXPECT_EQ(log.FileName, missing);
    EXPECT_FALSE(QFile::exists(missing));

    // An opener that returns no device makes ClearLogFile throw KvError.
    TLogFileRec refusing({},
                         [](const QString&, QIODevice::OpenMode) { return std::unique_ptr<QIODevice>(); });
    EXPECT_THROW(refusing.ClearLogFile(file), KvError);
}
