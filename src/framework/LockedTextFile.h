#pragma once

#include "framework/TextFileEncoding.h"

#include <QString>
#include <QStringList>

// Small text files shared between programs, read and written under the file's lock (FileLock.h).
// Lines end with CR LF. A file is written back in the encoding it was read in (see
// TextFileEncoding.h); a new file is UTF-8 without a byte-order mark.

// Fills list from the file; a missing file gives an empty list and takes no lock. The lock is
// tried up to 20 times, 100 ms apart; when it is never had the error is "Fout in LockAndLoad()".
// A file that cannot be read fails at once with "Fout in LockAndLoad(): " and the cause.
void LockAndLoad(const QString& fileName, QStringList& list);

// Writes list to the file when its text differs from the file's; true when it wrote. A write
// that leaves the file's time (in the two-second steps of DOS file times) where it was moves it
// on by one step, so a reader watching the time always sees the change. An empty fileName
// writes nothing. The file is replaced as a whole, so a crash never leaves half of it.
bool LockAndSave(const QString& fileName, const QStringList& list);

// The text of a shared file as read under its lock, with the encoding to write it back in.
struct TLockedText
{
    QString text;
    TTextFileEncoding encoding = TTextFileEncoding::Utf8;
    bool exists = false;
};

// The largest shared text file read; a larger one is an error rather than a memory hog.
inline constexpr qint64 kMaxLockedTextSize = 256 * 1024 * 1024;

// Reads fileName whole for a caller that holds its lock: a missing file gives an empty text; a
// file that is not a regular file (a folder, a FIFO), cannot be read or is larger than
// kMaxLockedTextSize raises KvError with the cause.
TLockedText ReadLockedText(const QString& fileName);

// Replaces fileName by text in encoding, for a caller that holds its lock: atomically, moving the
// file's time on by one DOS step when the write left it in the same step.
void WriteLockedText(const QString& fileName, const QString& text, TTextFileEncoding encoding);

// The pause between two attempts of LockAndLoad, in ms (100); tests shorten it.
void SetLockAndLoadRetryPauseMs(int ms);
