#include "cli/Cli.h"
#include "framework/ProgramPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The companion works on the desktop tool's settings and data in its own folder.
    SetProgramPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kv2907tool")));

    QFile in, out, err;
    in.open(stdin, QIODevice::ReadOnly);
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    const TCliIo io{&in, &out, &err};

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return RunCli(args, io);
}
