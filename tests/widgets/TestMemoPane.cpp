#include "framework/Colors.h"
#include "framework/DebugMode.h"
#include "framework/TxtLog.h"
#include "support/TempProgram.h"
#include "widgets/MemoPane.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

class MemoPaneTest : public ::testing::Test
{
protected:
    TempProgram program;
    TMemoPane memo;
    bool debugBefore = DebugMode;

    void SetUp() override
    {
        memo.setObjectName(QStringLiteral("edLog"));
        DebugMode = false;
    }
    void TearDown() override { DebugMode = debugBefore; }

    QStringList Lines() const
    {
        QStringList out;
        for (int i = 0; i < memo.LineCount(); ++i)
            out << memo.LineText(i);
        return out;
    }
};

TEST_F(MemoPaneTest, KeepsTheLinesThatFitItsHeight)
{
    const struct
    {
        int height;
        int kept;
    } cases[] = {{300, 20}, {119, 7}, {28, 1}, {27, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        TMemoPane pane;
        pane.SetLimitHeight(c.height);
        for (int i = 0; i < 50; ++i)
            pane.AddMemoLine(QString::number(i), clRed);
        EXPECT_EQ(pane.LineCount(), c.kept);
        if (c.kept > 0) {
            EXPECT_EQ(pane.LineText(c.kept - 1), "49");
            EXPECT_EQ(pane.LineText(0), QString::number(50 - c.kept));
        }
    }
    // Without the limit every line stays.
    for (int i = 0; i < 30; ++i)
        memo.AddMemoLine("x", clRed, false);
    EXPECT_EQ(memo.LineCount(), 30);
    memo.TrimTo(120);
    EXPECT_EQ(memo.LineCount(), 30);
    memo.TrimTo(10);
    EXPECT_EQ(memo.LineCount(), 10);
}

TEST_F(MemoPaneTest, TheLimitFollowsThePanesHeight)
{
    memo.resize(300, 119 + (memo.height() - memo.viewport()->height()));
    memo.show();
    QApplication::processEvents();
    ASSERT_EQ(memo.viewport()->height(), 119);
    EXPECT_EQ(memo.LineLimit(), 8);
    for (int i = 0; i < 20; ++i)
        memo.AddMemoLine(QString::number(i), clBlue);
    EXPECT_EQ(memo.LineCount(), 7);
}

TEST_F(MemoPaneTest, LinesKeepTheirColoursAndTheCharacterRule)
{
    memo.SetLimitHeight(300);
    memo.AddMemoLine("a\tb", clRed);
    memo.AddMemoLine(QString::fromUtf8("caf\xc3\xa9~\x7f"), clGreen);
    memo.AddMemoLine("plain", clBlue);
    EXPECT_EQ(Lines(), (QStringList{"a|b", "caf|~\x7f", "plain"}));
    EXPECT_EQ(memo.LineColor(0), clRed);
    EXPECT_EQ(memo.LineColor(1), clGreen);
    EXPECT_EQ(memo.LineColor(2), clBlue);
    memo.AppendToLastLine("+");
    EXPECT_EQ(memo.LineText(2), "plain+");
    EXPECT_EQ(memo.LineColor(2), clBlue);
}

TEST_F(MemoPaneTest, ABatchEndsAsLineByLineAppendsDo)
{
    TMemoPane single;
    single.SetLimitHeight(300);
    memo.SetLimitHeight(300);
    QList<TMemoLine> batch;
    for (int i = 0; i < 45; ++i) {
        const uint32_t color = i % 2 ? clRed : clGreen;
        batch.append({QStringLiteral("line %1").arg(i), color});
        single.AddMemoLine(batch.last().text, color);
    }
    memo.AddMemoLine("before", clBlue);
    memo.AddMemoLines(batch.mid(0, 3));
    memo.AddMemoLines(batch.mid(3));
    ASSERT_EQ(memo.LineCount(), single.LineCount());
    for (int i = 0; i < memo.LineCount(); ++i) {
        EXPECT_EQ(memo.LineText(i), single.LineText(i));
        EXPECT_EQ(memo.LineColor(i), single.LineColor(i));
    }
}

TEST_F(MemoPaneTest, AppendingTouchesOnlyTheEndAndTheCutOnlyTheTop)
{
    memo.SetLimitHeight(300);
    for (int i = 0; i < 40; ++i)
        memo.AddMemoLine(QStringLiteral("line %1").arg(i), clRed);
    struct Change
    {
        int pos, removed, added;
    };
    QList<Change> changes;
    QObject::connect(memo.document(), &QTextDocument::contentsChange, [&](int pos, int removed, int added) {
        changes.append({pos, removed, added});
    });
    const int endBefore = memo.document()->characterCount() - 1;
    memo.AddMemoLines({{"new 1", clBlue}, {"new 2", clBlue}});
    ASSERT_FALSE(changes.isEmpty());
    for (const Change& c : changes) {
        const bool atEnd = c.pos >= endBefore - 1 - 20 && c.removed == 0; // appended after the old end
        const bool cutTop = c.pos == 0 && c.added == 0;
        EXPECT_TRUE(atEnd || cutTop) << c.pos << " " << c.removed << " " << c.added;
    }
    EXPECT_EQ(memo.LineText(memo.LineCount() - 1), "new 2");
    EXPECT_EQ(memo.LineCount(), 20);
}

// Lines that stay after a cut keep their layout: only the new first line is laid out again, so
// a full pane lays out each line about once instead of again at every cut below it.
TEST_F(MemoPaneTest, TheCutLeavesTheLayoutOfTheLinesThatStay)
{
    memo.SetLimitHeight(300);
    for (int i = 0; i < 20; ++i)
        memo.AddMemoLine(QStringLiteral("a line of some length, number %1").arg(i), clRed);
    QAbstractTextDocumentLayout* layout = memo.document()->documentLayout();
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
        layout->blockBoundingRect(b);
    memo.AddMemoLines({{"new 1", clBlue}, {"new 2", clBlue}, {"new 3", clBlue}, {"new 4", clBlue}});
    ASSERT_EQ(memo.LineCount(), 20);
    ASSERT_EQ(memo.LineText(0), "a line of some length, number 4");
    // Blocks 1 .. 14 were neither cut nor appended to.
    for (int n = 1; n < memo.LineCount() - 5; ++n)
        EXPECT_GT(memo.document()->findBlockByNumber(n).layout()->lineCount(), 0) << "line " << n;
}

TEST_F(MemoPaneTest, DebugModeCopiesLinesToTheTextLog)
{
    DebugMode = true;
    memo.SetLimitHeight(300);
    memo.AddMemoLine("first\tline", clRed);
    memo.AddMemoLines({{"second", clRed}});
    QFile log(TxtLogFileName("edLog", QDateTime::currentDateTime()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("\tfirst|line\r\n"));
    EXPECT_TRUE(text.contains("\tsecond\r\n"));
}

// A tick's edits within one bracket: lines cut at the top, the last line grown, new lines
// appended. On screen (the window's backing store) the pane shows the same pixels as the pane
// painted afresh, while it fills and while it scrolls, though only a small part of it was
// painted again.
TEST_F(MemoPaneTest, ScrolledEditsShowWhatAFullPaintShows)
{
    QWidget window;
    window.resize(320, 240);
    auto* pane = new TMemoPane(&window);
    pane->setGeometry(0, 0, 320, 200);
    auto* entry = new QLineEdit(&window); // the focus is elsewhere, as while one watches a stream
    entry->setGeometry(0, 210, 320, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    entry->setFocus();

    struct TPaintedPixels : QObject
    {
        qint64 pixels = 0;
        bool grabbing = false; // the paints of a grab are not the pane's
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !grabbing)
                for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                    pixels += qint64(r.width()) * r.height();
            return false;
        }
    } painted;
    pane->viewport()->installEventFilter(&painted);

    int next = 0;
    const auto tick = [&](int newLines, bool grow) {
        const TMemoPaneEdit edit(*pane);
        if (grow)
            pane->AppendToLastLine(QStringLiteral(" and more"));
        QList<TMemoLine> lines;
        for (int i = 0; i < newLines; ++i, ++next)
            lines.append({QStringLiteral("line %1 gjpqy|").arg(next), next % 2 ? clRed : clNavy});
        pane->AddMemoLines(lines);
    };
    const auto shownAsPaintedAfresh = [&] {
        const QScopedValueRollback grabbing(painted.grabbing, true);
        const QImage shown = window.screen()
                                 ->grabWindow(window.winId())
                                 .toImage()
                                 .copy(pane->geometry())
                                 .convertToFormat(QImage::Format_RGB32);
        return shown == pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    for (int t = 0; t < 30; ++t) { // the pane fills, then scrolls
        tick(1 + t % 3, t % 2 == 1);
        QApplication::processEvents();
        if (t == 3) {
            EXPECT_TRUE(shownAsPaintedAfresh()) << "while the pane fills";
        }
    }
    ASSERT_EQ(pane->LineCount(), pane->LineLimit() - 1);

    // While it scrolls, a tick paints no more than its new lines and the line that grew: 1.5 new
    // lines and a third of a grown line on average here. Neither the lines that stayed nor the
    // empty rows below the text nor the margin above it are painted again.
    painted.pixels = 0;
    constexpr int kTicks = 12;
    for (int t = 0; t < kTicks; ++t) {
        tick(1 + t % 2, t % 3 == 0);
        QApplication::processEvents();
        EXPECT_TRUE(shownAsPaintedAfresh()) << "while it scrolls, tick " << t;
    }
    const int lineHeight = pane->fontMetrics().lineSpacing();
    EXPECT_LE(painted.pixels, kTicks * qint64(pane->viewport()->width()) * (2 * lineHeight + 2));
}

} // namespace
