#include "widgets/MemoPane.h"

#include "framework/DebugMode.h"
#include "framework/MemoLineText.h"
#include "framework/TxtLog.h"
#include "widgets/ColorRef.h"
#include "widgets/MemoPaneLayout.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

TMemoPane::TMemoPane(QWidget* parent) : QPlainTextEdit(parent)
{
    auto* text = new QTextDocument(this);
    text->setDocumentLayout(new TMemoPaneLayout(text));
    setDocument(text);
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

void TMemoPane::AppendLines(const QString& tail, const QList<TMemoLine>& lines, qsizetype first)
{
    // One edit for all of them: the layout sees one change at the end of the document, and the
    // cursor's position is worked out once, not after every line.
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    if (!tail.isEmpty()) {
        c.insertText(tail, QTextCharFormat());
        m_empty = false;
        m_edit.grown = true;
    }
    for (qsizetype i = first; i < lines.size(); ++i) {
        QTextCharFormat format;
        format.setForeground(ColorRefToQColor(lines[i].color));
        if (m_empty)
            m_empty = false;
        else
            c.insertBlock(QTextBlockFormat(), format);
        c.insertText(MemoLineText(lines[i].text), format);
    }
    c.endEditBlock();
}

void TMemoPane::RemoveAll()
{
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    m_empty = true;
    m_edit.rewritten = true;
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
    // As an edit of its own, so the cursor's position is not worked out after each step.
    QTextCursor c(document());
    c.beginEditBlock();
    c.setPosition(0);
    c.setPosition(document()->findBlockByNumber(count - keep).position(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.endEditBlock();
    m_edit.removedTop += count - keep;
}

qreal TMemoPane::BlockTop(int n) const
{
    return blockBoundingGeometry(document()->findBlockByNumber(n)).translated(contentOffset()).top();
}

void TMemoPane::BeginEdit()
{
    if (m_edit.depth++ > 0)
        return;
    QWidget* view = viewport();
    m_edit.scroll = view->isVisible() && view->updatesEnabled() && !hasFocus() &&
                    !textCursor().hasSelection() && !m_empty && lineWrapMode() == QPlainTextEdit::NoWrap;
    if (!m_edit.scroll)
        return;
    m_edit.anchor = document()->blockCount() - 1;
    m_edit.anchorTop = BlockTop(m_edit.anchor);
    m_edit.anchorBottom = m_edit.anchorTop + blockBoundingRect(document()->lastBlock()).height();
    m_edit.textTop = BlockTop(0);
    m_edit.removedTop = 0;
    m_edit.grown = false;
    m_edit.rewritten = false;
    m_edit.horizontal = horizontalScrollBar()->value();
    view->setAttribute(Qt::WA_UpdatesDisabled, true);
}

void TMemoPane::EndEdit()
{
    if (m_edit.depth == 0 || --m_edit.depth > 0 || !m_edit.scroll)
        return;
    m_edit.scroll = false;
    QWidget* view = viewport();
    view->setAttribute(Qt::WA_UpdatesDisabled, false);
    const int anchor = m_edit.anchor - m_edit.removedTop;
    if (m_edit.rewritten || anchor < 0 || m_empty || horizontalScrollBar()->value() != m_edit.horizontal) {
        view->update();
        return;
    }
    // Every line that stayed moved as far as the old last line did.
    const qreal anchorTop = BlockTop(anchor);
    const int dy = qRound(anchorTop - m_edit.anchorTop);
    const int width = view->width();
    const int height = view->height();
    // Text moving up (lines cut at the top) scrolls only the band from the first line to the
    // bottom of the old last line; the pixels of the cut lines leave it at its top, and what
    // lay below it, the background, stays. Text moving down scrolls the whole view.
    const int bandTop = dy < 0 ? std::clamp(int(std::ceil(m_edit.textTop)), 0, height) : 0;
    const int bandBottom =
        dy < 0 ? std::clamp(int(std::floor(m_edit.anchorBottom)), bandTop, height) : height;
    if (dy != 0 && bandTop < bandBottom)
        view->scroll(0, dy, QRect(0, bandTop, width, bandBottom - bandTop));
    // What lies above the first line and was not there before (the cut lines' pixels moved into
    // the top margin) ...
    const int firstTop = std::clamp(int(BlockTop(0)), 0, height);
    if (dy != 0 && firstTop > bandTop)
        view->update(0, 0, width, firstTop);
    // ... and the old last line if it grew, and the new lines. Below them lies what lay below
    // the old last line, the background, unless the text moved down.
    const QTextBlock last = document()->lastBlock();
    const qreal lastBottom = BlockTop(last.blockNumber()) + blockBoundingRect(last).height();
    const qreal changedTop =
        m_edit.grown ? anchorTop
                     : anchorTop + blockBoundingRect(document()->findBlockByNumber(anchor)).height();
    const int from = std::clamp(int(std::floor(changedTop)), 0, height);
    const int to = dy > 0 ? height : std::clamp(int(std::ceil(lastBottom)), from, height);
    if (from < to)
        view->update(0, from, width, to - from);
}

void TMemoPane::AddMemoLine(const QString& text, uint32_t color, bool limit, bool refresh)
{
    AddMemoLines({TMemoLine{text, color}}, limit);
    if (refresh)
        repaint();
}

void TMemoPane::AddMemoLines(const QList<TMemoLine>& lines, bool limit, const QString& tail)
{
    if (lines.isEmpty() && tail.isEmpty())
        return;
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    // With the limit, lines that the cut would delete at once are not shown at all: the pane
    // keeps LineLimit() - 1 lines.
    const int keep = limit ? std::max(LineLimit() - 1, 0) : int(lines.size());
    const qsizetype first = std::max<qsizetype>(lines.size() - keep, 0);
    // The append and the cut are separate edits: as one they would be one change spanning the
    // whole document, which the layout would then redo as a whole.
    const bool cutAll = first > 0 && limit;
    if (cutAll)
        RemoveAll();
    AppendLines(cutAll ? QString() : tail, lines, first);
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
    AppendLines(text, {}, 0);
}

void TMemoPane::TrimTo(int maxLines)
{
    CutTo(std::max(maxLines, 0));
}
