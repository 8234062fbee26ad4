#pragma once

#include <QString>
#include <QStringList>

// The AppEUI history of the keys tool (slAppEUI): most recent first, at most 10 entries, kept in
// "AppEUI.txt" in the data folder (fnAppEUI) under the file lock.
class TAppEUIHistory
{
public:
    static constexpr qsizetype kMaxEntries = 10;

    // Loads the file (a missing one gives an empty list); an empty list gets "0000000000000000".
    void Load(const QString& fileName);

    // The operator left the box with text: it moves (or goes) to the top, an 11th entry drops out,
    // and the file is written when its text differs.
    void Commit(const QString& text);

    const QStringList& Entries() const { return slAppEUI; }
    const QString& FileName() const { return fnAppEUI; }

private:
    QStringList slAppEUI;
    QString fnAppEUI;
};
