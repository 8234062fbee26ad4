/*
 * Opens a pseudo-terminal pair and plays the device on its master side. The master is
 * non-blocking, so Send and Receive loop over write and read themselves. They use poll in steps of
 * at most 10 ms only to wait, checking their own time-out on each turn.
 */
#include "support/Pty.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

TPty::TPty()
{
    char name[256] = {};
    // openpty writes the slave's path into name. When it fails, fPath stays empty and Ok is false.
    if (::openpty(&fMaster, &fSlave, name, nullptr, nullptr) != 0)
        return;
    ::fcntl(fMaster, F_SETFL, ::fcntl(fMaster, F_GETFL) | O_NONBLOCK);
    fPath = QString::fromLocal8Bit(name);
}

TPty::~TPty()
{
    CloseMaster();
    if (fSlave >= 0)
        ::close(fSlave);
}

void TPty::CloseMaster()
{
    if (fMaster >= 0)
        ::close(fMaster);
    // Reset to -1 so the destructor does not close the descriptor a second time.
    fMaster = -1;
}

bool TPty::Send(const QByteArray& data, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fMaster, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // EAGAIN means the terminal's buffer is full for now. Any other error ends the send at
        // once.
        if (n < 0 && errno != EAGAIN)
            return false;
        if (timer.elapsed() > timeoutMs)
            return false;
        pollfd p{fMaster, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    return true;
}

QByteArray TPty::Receive(qsizetype n, int timeoutMs) const
{
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    char buf[4096];
    while (got.size() < n) {
        const ssize_t r = ::read(fMaster, buf, sizeof buf);
        if (r > 0) {
            got.append(buf, r);
            continue;
        }
        // Receive can return fewer bytes than asked, for example 3 of 10 after the time-out. It
        // can also return more than n, since one read may bring up to 4096 bytes.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            break;
        pollfd p{fMaster, POLLIN, 0};
        ::poll(&p, 1, int(std::min<qint64>(left, 10)));
    }
    return got;
}
