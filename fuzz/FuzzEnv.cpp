#include "FuzzEnv.h"

#include "framework/ProgramPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* g_dir = nullptr;

} // namespace

namespace FuzzEnv {

void Init()
{
    if (g_dir)
        return;
    // Qt's text and file functions expect an application object on the main thread.
    static int argc = 1;
    static char name[] = "kvfuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    // In memory where the system has a place for it: the settings store syncs every write to
    // disk, and a disk busy with other work would make an input look slow.
    const QString base =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_dir = new QTemporaryDir(base + QStringLiteral("/kvfuzz-XXXXXX"));
    if (!g_dir->isValid()) {
        std::fprintf(stderr, "kvfuzz: no temporary folder\n");
        std::abort();
    }
    const QString runtime = g_dir->filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    SetProgramPath(g_dir->filePath(QStringLiteral("kv2907tool")));
    // The folder goes when the process ends normally; a crash leaves it in the temporary folder.
    std::atexit([] {
        delete g_dir;
        g_dir = nullptr;
    });
}

QString Folder()
{
    Init();
    return g_dir->path();
}

QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = Folder() + QChar('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "kvfuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "kvfuzz: check failed: %s\n", what);
    std::abort();
}

} // namespace FuzzEnv
