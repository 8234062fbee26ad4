/*
 * Opens a terminal device for the serial backend and does its I/O with plain POSIX calls. Open and
 * ProbeError run the same checks: a non-blocking open, isatty, then a non-blocking exclusive
 * flock. Open keeps the descriptor plus an eventfd, while Probe only sorts the errno into a class.
 * WaitRead polls the device together with the eventfd, so WakeReader can end a blocked read from
 * another thread, as the reader's destructor does before it joins.
 */
#include "serial/TtyPort.h"

#include "framework/KvError.h"
#include "serial/PortOpenFailure.h"
#include "serial/TtyLine.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int OpenTty(const QString& path)
{
    // O_NOCTTY keeps the device from becoming the controlling terminal. O_NONBLOCK keeps open from
    // waiting for carrier, and reads and writes return EAGAIN instead of blocking.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

bool LockExclusive(int fd)
{
    // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK, which Probe maps to
    // kInUse.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

std::unique_ptr<TPortBackend> TTtyPort::Open(const QString& path)
{
    if (path.isEmpty())
        RaiseError(QStringLiteral("Cannot open the port: it maps to no device."));
    const int fd = OpenTty(path);
    if (fd < 0)
        RaiseError(PortOpenFailure(path, errno));
    int err = 0;
    if (!::isatty(fd))
        err = ENOTTY;
    else if (!LockExclusive(fd))
        err = errno;
    // The eventfd is made only after the device checks pass; on any error fd is closed before
    // raising.
    const int wakeFd = err ? -1 : ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!err && wakeFd < 0)
        err = errno;
    if (err) {
        ::close(fd);
        RaiseError(PortOpenFailure(path, err));
    }
    return std::unique_ptr<TPortBackend>(new TTtyPort(fd, wakeFd));
}

int TTtyPort::ProbeError(const QString& path)
{
    if (path.isEmpty())
        return ENOENT;
    const int fd = OpenTty(path);
    if (fd < 0)
        return errno;
    int err = 0;
    if (!::isatty(fd))
        err = ENOTTY;
    else if (!LockExclusive(fd))
        err = errno;
    ::close(fd);
    return err;
}

int TTtyPort::Probe(const QString& path)
{
    switch (ProbeError(path)) {
    case 0:
        return kFree;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK:
        return kInUse;
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
        return kAbsent;
    default:
        return kOther;
    }
}

TTtyPort::~TTtyPort()
{
    ::close(fWakeFd);
    ::close(fFd); // also releases the lock
}

bool TTtyPort::SetLine(int baud, int bits, char parity)
{
    return SetTtyLine(fFd, baud, bits, parity);
}

bool TTtyPort::SetRate(int baud)
{
    return SetTtyRate(fFd, baud);
}

qint64 TTtyPort::WaitRead(char* buf, qint64 max)
{
    pollfd fds[2] = {{fFd, POLLIN, 0}, {fWakeFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // A wake is checked before data, so a stop wins even while bytes wait; reading the eventfd
        // resets its counter for the next wait.
        if (fds[1].revents & POLLIN) {
            eventfd_t ignored;
            ::eventfd_read(fWakeFd, &ignored);
            return 0;
        }
        if (fds[0].revents == 0)
            continue;
        const ssize_t n = ::read(fFd, buf, static_cast<size_t>(max));
        if (n > 0)
            return n;
        // EAGAIN or EINTR with no hang-up or error flag is a spurious wake-up, so it polls again;
        // a read of 0 or any other error ends the reader.
        if (n < 0 && (errno == EAGAIN || errno == EINTR) &&
            !(fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
            continue;
        return -1; // hung up (0), or the device failed or went away
    }
}

void TTtyPort::WakeReader()
{
    ::eventfd_write(fWakeFd, 1);
}

qint64 TTtyPort::WaitWrite(const char* data, qint64 len, int timeoutMs)
{
    pollfd fd = {fFd, POLLOUT, 0};
    int ready;
    do
        ready = ::poll(&fd, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return -1;
    if (ready == 0)
        return 0;
    const ssize_t n = ::write(fFd, data, static_cast<size_t>(len));
    if (n >= 0)
        return n;
    // A full output queue (EAGAIN) reports 0 like a timeout, so the caller counts a failure and
    // tries again.
    return errno == EAGAIN ? 0 : -1;
}

void TTtyPort::Purge(bool in, bool out)
{
    if (in && out)
        ::tcflush(fFd, TCIOFLUSH);
    else if (in)
        ::tcflush(fFd, TCIFLUSH);
    else if (out)
        ::tcflush(fFd, TCOFLUSH);
}

bool TTtyPort::SetModemLine(TModemLine line, bool on)
{
    int bit = line == TModemLine::Dtr ? TIOCM_DTR : TIOCM_RTS;
    return ::ioctl(fFd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool TTtyPort::GetModemStatus(uint32_t& bits)
{
    int lines = 0;
    if (::ioctl(fFd, TIOCMGET, &lines) != 0)
        return false;
    bits = 0;
    if (lines & TIOCM_CTS)
        bits |= MS_CTS_ON;
    if (lines & TIOCM_DSR)
        bits |= MS_DSR_ON;
    if (lines & TIOCM_RNG)
        bits |= MS_RING_ON;
    if (lines & TIOCM_CAR)
        bits |= MS_RLSD_ON;
    return true;
}
