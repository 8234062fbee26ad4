#include "widgets/MemoPane.h"

#include "framework/DebugMode.h"
#include "framework/MemoLineText.h"
#include "framework/TxtLog.h"
#include "widgets/ColorRef.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TMemoPane::TMemoPane(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { setAccessibleDescription(name); });
    setReadOnly(true);
    // A rich-text pane, not a memo: the colour scheme colours it by its Tag like other edits.
    setProperty("kvRichText", true);
    setUndoRedoEnabled(false); // an undo stack would keep every line ever shown
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int TMemoPane::LineLimit() const
{
    return MemoLineLimit(m_limitHeight >= 0 ? m_limitHeight : viewport()->height());
}

int TMemoPane::LineCount() const
{
    return m_empty ? 0 : document()->blockCount();
}

QString TMemoPane::LineText(int line) const
{
    if (line < 0 || line >= LineCount())
        return {};
    return document()->findBlockByNumber(line).text();
}

uint32_t TMemoPane::LineColor(int line) const
{
    if (line < 0 || line >= LineCount())
        return 0;
    const QTextBlock block = document()->findBlockByNumber(line);
    QTextCursor c(block);
    c.movePosition(QTextCursor::NextCharacter);
    return QColorToColorRef(c.charFormat().foreground().color());
}

void TMemoPane::AppendLine(const QString& text, uint32_t color)
{
    QTextCharFormat format;
    format.setForeground(ColorRefToQColor(color));
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    if (m_empty)
        m_empty = false;
    else
        c.insertBlock(QTextBlockFormat(), format);
    c.insertText(text, format);
}

void TMemoPane::RemoveAll()
{
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    m_empty = true;
}

void TMemoPane::CutTo(int keep)
{
    const int count = LineCount();
    if (count <= keep)
        return;
    if (keep <= 0) {
        RemoveAll();
        return;
    }
    // Only the first blocks are removed; the rest of the document keeps its layout. The cut is
    // selected by position: moving the cursor block by block would lay out every removed block.
    QTextCursor c(document());
    c.setPosition(0);
    c.setPosition(document()->findBlockByNumber(count - keep).position(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void TMemoPane::AddMemoLine(const QString& text, uint32_t color, bool limit, bool refresh)
{
    AddMemoLines({TMemoLine{text, color}}, limit);
    if (refresh)
        repaint();
}

void TMemoPane::AddMemoLines(const QList<TMemoLine>& lines, bool limit)
{
    if (lines.isEmpty())
        return;
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    // With the limit, lines that the cut would delete at once are not shown at all: the pane
    // keeps LineLimit() - 1 lines.
    const int keep = limit ? std::max(LineLimit() - 1, 0) : int(lines.size());
    const qsizetype first = std::max<qsizetype>(lines.size() - keep, 0);
    // No edit block: it would merge the append at the end and the cut at the top into one change
    // spanning the whole document, which the layout would then redo as a whole.
    if (first > 0 && limit)
        RemoveAll();
    for (qsizetype i = first; i < lines.size(); ++i)
        AppendLine(MemoLineText(lines[i].text), lines[i].color);
    if (limit)
        CutTo(keep);
    if (atEnd)
        bar->setValue(bar->maximum());
    if (DebugMode) {
        for (const TMemoLine& line : lines)
            TxtLog(objectName(), MemoLineText(line.text));
    }
}

void TMemoPane::AppendToLastLine(const QString& text)
{
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(text, QTextCharFormat());
    m_empty = false;
}

void TMemoPane::TrimTo(int maxLines)
{
    CutTo(std::max(maxLines, 0));
}
