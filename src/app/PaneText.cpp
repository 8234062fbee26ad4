/*
 * Holds a pane's lines, each with an optional colour, and bumps the revision on every change so a
 * mirror can tell when to redraw.
 */
#include "app/PaneText.h"

#include "framework/MemoLineText.h"

#include <QStringList>

void TPaneText::AddMemoLine(const QString& text, uint32_t color)
{
    m_lines.append(TPaneLine{MemoLineText(text), color});
    m_coloured = true;
    // MemoLinesToDelete decides from the line count and the client height; the min keeps the
    // removal within the list.
    const int drop = MemoLinesToDelete(static_cast<int>(m_lines.size()), m_clientHeight);
    m_lines.remove(0, std::min<qsizetype>(drop, m_lines.size()));
    ++m_revision;
}

void TPaneText::AppendChar(QChar ch)
{
    // The first character in an empty pane starts its first line.
    if (m_lines.isEmpty())
        m_lines.append(TPaneLine{});
    m_lines.last().text.append(ch);
    if (m_coloured) {
        for (TPaneLine& line : m_lines)
            line.color.reset();
        m_coloured = false;
    }
    ++m_revision;
}

void TPaneText::TrimTo(int maxLines)
{
    if (m_lines.size() <= maxLines)
        return;
    // A negative maxLines counts as 0 and removes every line.
    m_lines.remove(0, m_lines.size() - std::max(maxLines, 0));
    ++m_revision;
}

void TPaneText::Clear()
{
    m_lines.clear();
    ++m_revision;
}

QStringList TPaneText::Texts() const
{
    QStringList texts;
    for (const TPaneLine& line : m_lines)
        texts.append(line.text);
    return texts;
}
