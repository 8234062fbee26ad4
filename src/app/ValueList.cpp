/*
 * Keeps the entries in a list plus a hash from case-folded name to position, so lookups ignore
 * case and positions stay fixed until Clear.
 */
#include "app/ValueList.h"

int TValueList::SetValue(const QString& name, const QString& value, const QDateTime& stamp)
{
    const QString key = name.toCaseFolded();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        // The entry is replaced in place: "Temp" and then "TEMP" both use index 0, and the entry
        // keeps the newer spelling.
        m_entries[*it] = TValueEntry{name, value, stamp};
        return *it;
    }
    m_entries.append(TValueEntry{name, value, stamp});
    const int index = Count() - 1;
    m_index.insert(key, index);
    return index;
}

int TValueList::IndexOf(const QString& name) const
{
    return m_index.value(name.toCaseFolded(), -1);
}

void TValueList::Clear()
{
    m_entries.clear();
    m_index.clear();
}

qint64 AgeSeconds(const QDateTime& stamp, const QDateTime& now)
{
    return stamp.msecsTo(now) / 1000;
}
