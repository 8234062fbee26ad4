#include "framework/FileLock.h"

#include "framework/CleanName.h"
#include "framework/KvError.h"
#include "framework/MessageBoxHook.h"
#include "framework/RuntimeDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcFileLock, "kv.filelock", QtWarningMsg)

namespace {

// The locks this process holds, per lock name and owning thread. g_heldMutex guards the map only
// and is never held while waiting for a lock or touching a file.
struct THeld
{
    int fd = -1;
    int depth = 0;
};
std::mutex g_heldMutex;
std::map<std::pair<QString, Qt::HANDLE>, THeld> g_held;

std::atomic<int> g_lockCount{0};
std::atomic<int> g_waitMs{5000};

[[noreturn]] void CreateFailed(const QString& why)
{
    qCWarning(lcFileLock).noquote() << why;
    RaiseError(QStringLiteral("CreateMutex mislukt"));
}

int OpenLockFile(const QString& lockName)
{
    QString dir;
    try {
        dir = UserRuntimeDir();
    } catch (const KvError& e) {
        CreateFailed(e.message());
    }
    // The name without its prefix keeps the file name within the system's 255 characters.
    const QString path = dir + QLatin1Char('/') + lockName.mid(6) + QStringLiteral(".lock");
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        CreateFailed(QStringLiteral("Cannot open lock file %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return fd;
}

// Tries the lock without blocking, pausing a little longer each time, until the wait is used
// up. The pauses are counted rather than clock readings, so a test clock cannot stall it.
bool WaitForLock(int fd)
{
    const int waitMs = g_waitMs.load();
    int waited = 0;
    int pauseMs = 1;
    while (true) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || waited >= waitMs)
            return false;
        const int step = std::min(pauseMs, waitMs - waited);
        QThread::msleep(static_cast<unsigned long>(step));
        waited += step;
        pauseMs = std::min(pauseMs * 2, 5);
    }
}

} // namespace

QString RealPath(const QString& fileName)
{
    // The deepest part of the path that exists is resolved (symbolic links, "." and ".."); the
    // rest, not made yet, follows as given.
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    QString head = absolute;
    QString tail;
    while (!head.isEmpty()) {
        const QString real = QFileInfo(head).canonicalFilePath();
        if (!real.isEmpty())
            return tail.isEmpty() ? real : QDir(real).filePath(tail);
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            break;
        tail = tail.isEmpty() ? head.mid(slash + 1) : head.mid(slash + 1) + QLatin1Char('/') + tail;
        head = head.left(slash);
    }
    return QDir::cleanPath(absolute);
}

QString LockName(const QString& fileName)
{
    return QStringLiteral("Mutex_") + CleanName(RealPath(fileName)).right(250);
}

TLockHandle FileLock(const QString& fileName)
{
    const TLockHandle handle{LockName(fileName), QThread::currentThreadId()};
    {
        std::lock_guard lock(g_heldMutex);
        const auto it = g_held.find({handle.lockName, handle.owner});
        if (it != g_held.end()) {
            ++it->second.depth;
            ++g_lockCount;
            return handle;
        }
    }
    const int fd = OpenLockFile(handle.lockName);
    if (!WaitForLock(fd)) {
        ::close(fd);
        RaiseError(QStringLiteral("FileLock op ") + handle.lockName + QStringLiteral(" mislukt..."));
    }
    {
        std::lock_guard lock(g_heldMutex);
        g_held[{handle.lockName, handle.owner}] = THeld{fd, 1};
    }
    ++g_lockCount;
    return handle;
}

void FileUnlock(TLockHandle handle)
{
    int fd = -1;
    {
        std::lock_guard lock(g_heldMutex);
        const auto it = g_held.find({handle.lockName, handle.owner});
        if (handle.owner != QThread::currentThreadId() || it == g_held.end())
            RaiseError(QStringLiteral("Fout bij ReleaseMutex"));
        if (--it->second.depth == 0) {
            fd = it->second.fd;
            g_held.erase(it);
        }
    }
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
    --g_lockCount;
}

TFileLockGuard::TFileLockGuard(const QString& fileName) : m_handle(FileLock(fileName)) {}

TFileLockGuard::~TFileLockGuard()
{
    try {
        FileUnlock(m_handle);
    } catch (const KvError& e) {
        qCWarning(lcFileLock).noquote() << e.message();
    }
}

int FileLockCount()
{
    return g_lockCount.load();
}

void ResetLockCounter()
{
    g_lockCount.store(0);
}

void ReportHeldLocks()
{
    const int count = g_lockCount.load();
    if (count != 0)
        ShowMessageBox(QStringLiteral("Fout in code"),
                       QStringLiteral("FSCreate/FSFree = 0\r\nFileLock/FileUnlock = ") +
                           QString::number(count));
}

void SetFileLockWaitMs(int ms)
{
    g_waitMs.store(ms);
}
