#include "framework/LanguageList.h"

#include "framework/LanguageText.h"

#include <algorithm>

TLanguageList& TLanguageList::Instance()
{
    static TLanguageList list;
    return list;
}

QString TLanguageList::Translate(const QString& fmt)
{
    const QString key = QLatin1Char('"') + fmt + QLatin1Char('"');
    QMutexLocker lock(&m_mutex);
    for (const QString& line : std::as_const(m_lines)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq == key.size() && line.startsWith(key))
            return DequoteText(line.mid(eq + 1).trimmed());
    }
    // New: the format string stands for itself until a translator edits the file. The value is
    // quoted with inner quotes doubled, so a format string holding a quote reads back whole.
    const QString line = key + QLatin1Char('=') + QuoteText(fmt);
    const auto at = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    if (at == m_lines.end() || *at != line) {
        m_lines.insert(at, line);
        m_dirty = true;
    }
    return fmt;
}

void TLanguageList::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

void TLanguageList::AddLine(const QString& line)
{
    QMutexLocker lock(&m_mutex);
    const auto at = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    if (at == m_lines.end() || *at != line)
        m_lines.insert(at, line);
}

QStringList TLanguageList::Lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

bool TLanguageList::Dirty() const
{
    QMutexLocker lock(&m_mutex);
    return m_dirty;
}

void TLanguageList::SetDirty(bool dirty)
{
    QMutexLocker lock(&m_mutex);
    m_dirty = dirty;
}
