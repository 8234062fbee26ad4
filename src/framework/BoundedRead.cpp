/*
 * Reads a whole file or descriptor into memory within TReadBounds and raises KvError on any
 * failure. A regular file is sized with fstat and read to its end in 64 KiB chunks. Any other kind
 * is polled in 100 ms slices, so the cancel callback and the idle limit are checked between waits.
 * ReadFileBounded closes the descriptor it opens, both on return and on error;
 * ReadDescriptorBounded leaves fd to its caller.
 */
#include "framework/BoundedRead.h"

#include "framework/KvError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSliceMs = 100;
constexpr qint64 kChunk = 64 * 1024;

[[noreturn]] void Fail(const QString& what, const QString& name, const QString& reason)
{
    RaiseError(QStringLiteral("Cannot read %1 %2: %3").arg(what, name, reason));
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray ReadOpen(int fd, const QString& name, const QString& what, const TReadBounds& bounds)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        Fail(what, name, SystemReason(errno));
    // A folder is refused before any read is tried.
    if (S_ISDIR(st.st_mode))
        Fail(what, name, QStringLiteral("it is a folder"));
    const bool regular = S_ISREG(st.st_mode);
    if (!regular && bounds.regularOnly)
        Fail(what, name, QStringLiteral("not a regular file"));
    // Built once and used twice: for the fstat size and again when reading passes maxBytes, since
    // a non-regular input has no size and a file can grow after fstat.
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(bounds.maxBytes);
    if (regular && st.st_size > bounds.maxBytes)
        Fail(what, name, tooLarge);

    QByteArray bytes;
    if (regular)
        bytes.reserve(static_cast<qsizetype>(st.st_size));
    // Milliseconds of silent polls in a row; each byte read sets it back to 0.
    int idle = 0;
    for (;;) {
        if (!regular) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, kSliceMs);
            if (ready < 0 && errno != EINTR)
                Fail(what, name, SystemReason(errno));
            // An interrupted poll (EINTR) also lands here and counts as one silent slice.
            if (ready <= 0) {
                if (bounds.cancelled && bounds.cancelled())
                    Fail(what, name, QStringLiteral("cancelled"));
                idle += kSliceMs;
                // With idleMs 10000, the read fails after 100 silent slices in a row.
                if (idle >= bounds.idleMs)
                    Fail(what, name, QStringLiteral("nothing came within %1 ms").arg(bounds.idleMs));
                continue;
            }
        }
        // At most one byte past maxBytes is asked for, so an over-long input is caught without
        // reading its tail; with maxBytes 10 and nothing read yet, room is 11.
        const qint64 room = std::min<qint64>(kChunk, bounds.maxBytes + 1 - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + room);
        const ssize_t n = ::read(fd, bytes.data() + at, static_cast<size_t>(room));
        // Trims the buffer to the bytes actually read; a failed read leaves it at its old length.
        bytes.resize(at + std::max<ssize_t>(n, 0));
        if (n < 0) {
            // Interrupted or not-yet-ready reads are retried, and the idle time does not grow.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            Fail(what, name, SystemReason(errno));
        }
        // A read of 0 bytes is the end of the file, or the writer has closed the pipe.
        if (n == 0)
            break;
        idle = 0;
        if (bytes.size() > bounds.maxBytes)
            Fail(what, name, tooLarge);
    }
    bytes.squeeze();
    return bytes;
}

} // namespace

QByteArray ReadFileBounded(const QString& fileName, const QString& what, const TReadBounds& bounds)
{
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        Fail(what, fileName, SystemReason(errno));
    try {
        QByteArray bytes = ReadOpen(fd, fileName, what, bounds);
        ::close(fd);
        return bytes;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

QByteArray ReadDescriptorBounded(int fd, const QString& name, const QString& what, const TReadBounds& bounds)
{
    return ReadOpen(fd, name, what, bounds);
}
