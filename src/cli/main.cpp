#include "cli/Cli.h"
#include "framework/ProgramPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether the caller closed the standard stream fd. A closed one is taken by /dev/null at once,
// before anything else opens a file, so that no descriptor of ours lands on it and output meant
// for the stream goes there; the companion reports the stream as closed when it needs it.
bool ClosedStandard(int fd)
{
    if (::fcntl(fd, F_GETFD) != -1)
        return false;
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
    return true;
}

void OpenStandard(QFile& file, int fd, bool closed, QIODevice::OpenMode mode)
{
    if (!closed)
        file.open(fd, mode | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
}

} // namespace

int main(int argc, char* argv[])
{
    const bool closed[] = {ClosedStandard(STDIN_FILENO), ClosedStandard(STDOUT_FILENO),
                           ClosedStandard(STDERR_FILENO)};
    QCoreApplication app(argc, argv);
    // The companion works on the desktop tool's settings and data in its own folder.
    SetProgramPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kv2907tool")));

    QFile in, out, err;
    OpenStandard(in, STDIN_FILENO, closed[0], QIODevice::ReadOnly);
    OpenStandard(out, STDOUT_FILENO, closed[1], QIODevice::WriteOnly);
    OpenStandard(err, STDERR_FILENO, closed[2], QIODevice::WriteOnly);
    const TCliIo io{&in, &out, &err};

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return RunCli(args, io);
}
