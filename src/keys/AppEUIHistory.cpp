/*
 * Keeps the AppEUI history in memory and mirrors it to its file: Load reads it, and each Commit
 * reorders the list and writes it back through the locked-file helper.
 */
#include "keys/AppEUIHistory.h"

#include "framework/LockedTextFile.h"

void TAppEUIHistory::Load(const QString& fileName)
{
    fnAppEUI = fileName;
    slAppEUI.clear();
    LockAndLoad(fnAppEUI, slAppEUI);
    if (slAppEUI.isEmpty())
        slAppEUI.append(QStringLiteral("0000000000000000"));
}

void TAppEUIHistory::Commit(const QString& text)
{
    slAppEUI.removeOne(text);
    slAppEUI.prepend(text);
    // Each Commit adds at most one entry, so dropping the single index kMaxEntries keeps the list
    // at ten.
    if (slAppEUI.size() > kMaxEntries)
        slAppEUI.removeAt(kMaxEntries);
    LockAndSave(fnAppEUI, slAppEUI);
}
