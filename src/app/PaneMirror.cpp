/*
 * Keeps a TMemoPane in step with a TPaneText by comparing m_shown, the texts last shown, with the
 * core's lines; Sync returns at once while the core's revision is unchanged. It looks for the
 * fewest top lines to drop so that the rest still match, then trims the widget, extends the last
 * line and appends new lines. When no drop works, it clears and rewrites. A viewport event filter
 * passes the core the height it limits lines by.
 */
#include "app/PaneMirror.h"

#include "app/PaneText.h"
#include "framework/Colors.h"
#include "widgets/MemoPane.h"

#include <QEvent>
#include <QScrollBar>

namespace {

// The shown lines match the core's after dropping `drop` from the top: every shown line but the
// last equals its core line, and the last is the start of its core line (it may have grown).
bool MatchesAfterDrop(const QStringList& shown, const QList<TPaneLine>& core, int drop)
{
    // Example: with shown A, B, C and core B, Cx, D, drop 0 fails on A against B; drop 1 keeps 2,
    // B matches, and Cx starts with C.
    const int kept = int(shown.size()) - drop;
    if (kept <= 0 || kept > core.size())
        return false;
    for (int i = 0; i < kept - 1; ++i)
        if (shown[drop + i] != core[i].text)
            return false;
    return core[kept - 1].text.startsWith(shown.last());
}

} // namespace

TPaneMirror::TPaneMirror(TPaneText& core, TMemoPane& view, QObject* parent)
    : QObject(parent), m_core(core), m_view(view), m_viewport(view.viewport())
{
    m_viewport->installEventFilter(this);
    m_core.SetClientHeight(m_viewport->height());
    m_revision = m_core.Revision() + 1; // the first Sync shows what the core holds
}

bool TPaneMirror::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        m_core.SetClientHeight(m_viewport->height());
    return QObject::eventFilter(watched, event);
}

void TPaneMirror::Sync()
{
    if (m_core.Revision() == m_revision)
        return;
    m_revision = m_core.Revision();
    const TMemoPaneEdit edit(m_view);
    const QList<TPaneLine>& lines = m_core.Lines();
    if (m_shown.isEmpty()) {
        ShowFrom(0);
        return;
    }
    // Drops are tried from 0 upward, so the first match removes as few lines as possible. In the
    // example above, the widget keeps B and C, C grows by the tail "x", and D is appended.
    for (int drop = 0; drop < m_shown.size(); ++drop) {
        if (!MatchesAfterDrop(m_shown, lines, drop))
            continue;
        const int kept = int(m_shown.size()) - drop;
        m_view.TrimTo(kept);
        m_shown.remove(0, drop);
        const QString& last = lines[kept - 1].text;
        QString tail;
        if (last.size() > m_shown.last().size()) {
            tail = last.mid(m_shown.last().size());
            m_shown.last() = last;
        }
        ShowFrom(kept, tail);
        return;
    }
    // No drop leaves a match, so the widget's text is replaced as a whole.
    Rewrite();
}

void TPaneMirror::Rewrite()
{
    m_view.TrimTo(0);
    m_shown.clear();
    ShowFrom(0);
}

void TPaneMirror::ShowFrom(int first, const QString& tail)
{
    const QList<TPaneLine>& lines = m_core.Lines();
    QList<TMemoLine> add;
    for (int i = first; i < lines.size(); ++i) {
        add.append(TMemoLine{lines[i].text, lines[i].color.value_or(clBlack)});
        m_shown.append(lines[i].text);
    }
    m_view.AddMemoLines(add, false, tail);
}
