#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// One value the device reported: its name as last spelled, its value and when it last came.
struct TValueEntry
{
    QString name;
    QString value;
    QDateTime stamp;
};

// The latest value of every name the device reports, in order of first arrival. Names are
// unique without regard to case; the position of an entry is its data index in the list control.
class TValueList
{
public:
    // Adds the entry at the end, or replaces value, stamp and spelling of an entry of that name in
    // place. Returns the entry's index.
    int SetValue(const QString& name, const QString& value, const QDateTime& stamp);

    int Count() const { return static_cast<int>(m_entries.size()); }
    const TValueEntry& Entry(int index) const { return m_entries.at(index); }
    int IndexOf(const QString& name) const; // -1 when absent
    void Clear();

private:
    QList<TValueEntry> m_entries;
    QHash<QString, int> m_index; // case-folded name -> position
};

// Whole seconds from stamp to now, truncated toward zero: the Age column.
qint64 AgeSeconds(const QDateTime& stamp, const QDateTime& now);
