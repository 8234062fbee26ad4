#pragma once

#include <QString>

// Machine-wide locks on data files, so several programs can share one file. A lock is a lock file
// in the user's runtime folder (see RuntimeDir.h), named after the data file's lock name and held
// with flock: the kernel drops it when its holder ends, even by a crash. A thread that holds a
// lock gets it again at once and must release it as often as it took it; other threads and
// processes wait up to 5000 ms.

// Opaque; returned by FileLock and given back to FileUnlock by the thread that took the lock.
struct TLockHandle
{
    QString lockName;
    Qt::HANDLE owner = nullptr;
};

// The path as the system finds the file: absolute, with symbolic links, "." and ".." of its
// existing part resolved, so every way of naming one file gives one path.
QString RealPath(const QString& fileName);

// "Mutex_" + CleanName of the file's RealPath, shortened at the front to 250 characters. Two
// paths to one file (a symbolic link to the data folder, say) share one lock.
QString LockName(const QString& fileName);

// Raises "CreateMutex mislukt" when the lock file cannot be made (its folder refused, for one) and
// "FileLock op <lock name> mislukt..." when the lock is not had within the wait.
TLockHandle FileLock(const QString& fileName);

// Raises "Fout bij ReleaseMutex" for a handle this thread does not hold.
void FileUnlock(TLockHandle handle);

class TFileLockGuard
{
public:
    explicit TFileLockGuard(const QString& fileName);
    ~TFileLockGuard();
    TFileLockGuard(const TFileLockGuard&) = delete;
    TFileLockGuard& operator=(const TFileLockGuard&) = delete;

private:
    TLockHandle m_handle;
};

// Locks taken and not yet released in this process (+1 per FileLock, -1 per FileUnlock).
int FileLockCount();
void ResetLockCounter();

// Program end: when a lock is still held, says so in the message box "Fout in code".
void ReportHeldLocks();

// The wait for a lock another holder has, in ms (5000); tests shorten it.
void SetFileLockWaitMs(int ms);
