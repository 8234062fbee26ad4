/*
 * Provides a per-user folder that only the effective user can reach. UserRuntimeDir picks a
 * "kv2907" folder under XDG_RUNTIME_DIR when that variable names an absolute private folder,
 * otherwise "/tmp/kv2907-" plus the user id. EnsurePrivateDir then creates the folder and refuses
 * it unless it is a real folder, owned by this user and closed to others.
 */
#include "framework/RuntimeDir.h"

#include "framework/KvError.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsPrivateDir(const QByteArray& path, struct stat* st)
{
    // lstat does not follow links, so a link to a folder fails. The folder must belong to the
    // effective user with no group or other permission bits set.
    return ::lstat(path.constData(), st) == 0 && S_ISDIR(st->st_mode) && st->st_uid == ::geteuid() &&
           (st->st_mode & 077) == 0;
}

} // namespace

void EnsurePrivateDir(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing path is accepted here and checked below, so a folder someone else made first is
    // refused rather than used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        RaiseError(QStringLiteral("Cannot create folder %1: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st = {};
    if (::lstat(native.constData(), &st) != 0)
        RaiseError(QStringLiteral("Cannot read folder %1: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // Because lstat is used, a symbolic link is never taken for a folder.
    if (!S_ISDIR(st.st_mode))
        RaiseError(QStringLiteral("Refusing %1: not a folder of its own (a link or a file)").arg(path));
    if (st.st_uid != ::geteuid())
        RaiseError(QStringLiteral("Refusing folder %1: it belongs to another user").arg(path));
    if ((st.st_mode & 077) != 0)
        RaiseError(QStringLiteral("Refusing folder %1: others have access to it").arg(path));
}

QString UserRuntimeDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st = {};
    QString dir;
    // The /tmp fallback is used when the variable is unset, relative or not private.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && IsPrivateDir(QFile::encodeName(runtime), &st))
        dir = QDir::cleanPath(runtime) + QStringLiteral("/kv2907");
    else
        dir = QStringLiteral("/tmp/kv2907-%1").arg(::geteuid());
    EnsurePrivateDir(dir);
    return dir;
}
