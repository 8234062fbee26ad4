/*
 * Sets up a child process that holds a device locked. The child opens the device, tries an
 * exclusive non-blocking flock, sends '1' or '0' down one pipe, and then blocks reading a second
 * pipe. The destructor closes the parent's end of that second pipe, so the child's read returns
 * and the child exits, which drops the lock.
 */
#include "support/DeviceHolder.h"

#include <QElapsedTimer>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

TDeviceHolder::TDeviceHolder(const QString& path)
{
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(fRelease) != 0)
        return;
    const QByteArray name = path.toLocal8Bit();
    fPid = ::fork();
    if (fPid == 0) {
        // Only async-signal-safe calls in the child.
        ::close(ready[0]);
        ::close(fRelease[1]);
        const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(fRelease[0], &c, 1); // until the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(fRelease[0]);
    char ok = '0';
    pollfd p{ready[0], POLLIN, 0};
    // No answer within 5 s, or a '0', leaves fHeld false.
    if (::poll(&p, 1, 5000) == 1 && ::read(ready[0], &ok, 1) == 1)
        fHeld = ok == '1';
    ::close(ready[0]);
}

TDeviceHolder::~TDeviceHolder()
{
    if (fPid <= 0)
        return;
    ::close(fRelease[1]);
    int status;
    QElapsedTimer timer;
    timer.start();
    // A child that has not exited after 5 s of 1 ms polls is killed and then reaped with a
    // blocking wait.
    while (::waitpid(fPid, &status, WNOHANG) == 0) {
        if (timer.elapsed() > 5000) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, &status, 0);
            break;
        }
        ::usleep(1000);
    }
}
