/*
 * Writes a whole file through a temporary copy that replaces the target only on commit, after
 * first refusing any existing path whose target is not a regular file. A path that does not exist
 * yet is accepted as a new file.
 */
#include "framework/SaveRegularFile.h"

#include "framework/KvError.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

void SaveRegularFile(const QString& path, const QByteArray& bytes, const QString& what)
{
    const auto fail = [&](const QString& reason) {
        RaiseError(QStringLiteral("Cannot write %1 %2: %3").arg(what, path, reason));
    };
    struct stat st
    {
    };
    // stat follows a symbolic link: what counts is what the link names.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            fail(QStringLiteral("not a regular file"));
    } else if (errno != ENOENT) {
        // Any stat failure other than a missing path (no permission, a bad folder) stops the write
        // before anything is created.
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    QSaveFile file(path);
    // Without the fallback, QSaveFile fails when it cannot create its temporary file, rather than
    // writing straight into the target and leaving it half-written.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(file.errorString());
}
