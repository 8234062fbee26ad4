#pragma once

#include <QString>
#include <QStringList>

// Small text files shared between programs, read and written under the file's lock (FileLock.h).
// Lines end with CR LF. A file is written back in the encoding it was read in (see
// TextFileEncoding.h); a new file is UTF-8 without a byte-order mark.

// Fills list from the file; a missing file gives an empty list and takes no lock. The lock is
// tried up to 20 times, 100 ms apart; every failure reaches the caller as "Fout in LockAndLoad()".
void LockAndLoad(const QString& fileName, QStringList& list);

// Writes list to the file when its text differs from the file's; true when it wrote. A write
// that leaves the file's time (in the two-second steps of DOS file times) where it was moves it
// on by one step, so a reader watching the time always sees the change. An empty fileName
// writes nothing. The file is replaced as a whole, so a crash never leaves half of it.
bool LockAndSave(const QString& fileName, const QStringList& list);

// The pause between two attempts of LockAndLoad, in ms (100); tests shorten it.
void SetLockAndLoadRetryPauseMs(int ms);
