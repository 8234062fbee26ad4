#include "firmware/FirmwareHeader.h"

#include "framework/KvError.h"
#include "framework/TextFileCodec.h"
#include "link/EhxFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEhxHeader ReadFirmwareHeader(const QString& fileName)
{
    // Opened without waiting, and read only when it is a regular file: a FIFO put in the folder
    // cannot hang the window.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        RaiseError(QStringLiteral("Cannot open firmware file %1: %2")
                       .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        RaiseError(QStringLiteral("Cannot read firmware file %1: not a regular file").arg(fileName));
    QByteArray head;
    while (head.size() < kMaxFirmwareHeaderBytes) {
        const QByteArray line = file.readLine(kMaxFirmwareHeaderBytes - head.size() + 1);
        if (line.isEmpty() || line.startsWith(':'))
            break;
        head += line;
    }
    if (file.error() != QFileDevice::NoError)
        RaiseError(QStringLiteral("Cannot read firmware file %1: %2").arg(fileName, file.errorString()));
    // Lines are split and read by the same rules as the whole-file reader's.
    return ParseEhxHeader(EhxHeaderLines(DecodeTextFile(head)));
}
