#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

// The format-string translations of the process: sorted lines K=V without duplicates, K being a
// format string in double quotes and V its translation as the language file holds it. A dirty
// flag tells that a format string was added since the file was last written.
//
// Lock: the list's own mutex (the "language lock"), held only inside these calls; no other lock
// of the program is taken while it is held.
class TLanguageList
{
public:
    static TLanguageList& Instance();

    // The format string to use for fmt: the translation of "fmt" (trimmed, one level of double
    // quotes removed, "" inside standing for "), or fmt itself, which is then added as a new line
    // and marks the list dirty.
    QString Translate(const QString& fmt);

    void Clear();
    void AddLine(const QString& line); // a line equal to one present is dropped
    QStringList Lines() const;
    bool Dirty() const;
    void SetDirty(bool dirty);

private:
    mutable QMutex m_mutex;
    QStringList m_lines; // sorted
    bool m_dirty = false;
};
