/*
 * Holds a settable program path under a mutex and derives the settings file and data folder from
 * it. When no path is set, the path comes from the application object or a fixed name in the
 * current folder.
 */
#include "framework/ProgramPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace {

QMutex g_pathMutex;
QString g_programPath;

} // namespace

void SetProgramPath(const QString& path)
{
    QMutexLocker lock(&g_pathMutex);
    // A relative path is resolved against the current folder at the time of the call and stored
    // absolute.
    g_programPath = QDir::cleanPath(QDir(path).absolutePath());
}

QString ProgramPath()
{
    {
        QMutexLocker lock(&g_pathMutex);
        if (!g_programPath.isEmpty())
            return g_programPath;
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QDir::current().absoluteFilePath(QStringLiteral("kv2907tool"));
}

QString ChangeFileExt(const QString& path, const QString& ext)
{
    const qsizetype slash = path.lastIndexOf('/');
    const qsizetype dot = path.lastIndexOf('.');
    // A dot in a folder name or at the start of the file name does not count: "/a.b/c" gives
    // "/a.b/c.ini" and "/x/.cfg" gives "/x/.cfg.ini".
    if (dot > slash && dot > slash + 1)
        return path.left(dot) + ext;
    return path + ext;
}

QString SettingsPath()
{
    return ChangeFileExt(ProgramPath(), QStringLiteral(".ini"));
}

QString DataDir()
{
    const QString dir = ChangeFileExt(ProgramPath(), QStringLiteral("_Data/"));
    // The result of mkpath is not checked.
    QDir().mkpath(dir);
    return dir;
}
