#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// A pseudo-terminal pair: the port object opens the slave by its path, the test plays the
// device on the master. The test keeps a slave descriptor open too, so the terminal lives on
// between the port object's opens.
class TPty
{
public:
    TPty()
    {
        char name[256] = {};
        if (::openpty(&fMaster, &fSlave, name, nullptr, nullptr) != 0)
            return;
        ::fcntl(fMaster, F_SETFL, ::fcntl(fMaster, F_GETFL) | O_NONBLOCK);
        fPath = QString::fromLocal8Bit(name);
    }
    ~TPty()
    {
        CloseMaster();
        if (fSlave >= 0)
            ::close(fSlave);
    }
    TPty(const TPty&) = delete;
    TPty& operator=(const TPty&) = delete;

    bool Ok() const { return fMaster >= 0 && !fPath.isEmpty(); }
    const QString& Path() const { return fPath; }
    int Master() const { return fMaster; }
    int Slave() const { return fSlave; }

    // The device goes away (an adapter pulled out).
    void CloseMaster()
    {
        if (fMaster >= 0)
            ::close(fMaster);
        fMaster = -1;
    }

    // Writes all of data to the master; false when it does not fit within timeoutMs.
    bool Send(const QByteArray& data, int timeoutMs = 5000) const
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
            if (n < 0 && errno != EAGAIN)
                return false;
            if (timer.elapsed() > timeoutMs)
                return false;
            pollfd p{fMaster, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
        return true;
    }

    // Reads from the master until n bytes have come or timeoutMs has passed.
    QByteArray Receive(qsizetype n, int timeoutMs = 5000) const
    {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        char buf[4096];
        while (got.size() < n && timer.elapsed() <= timeoutMs) {
            const ssize_t r = ::read(fMaster, buf, sizeof buf);
            if (r > 0) {
                got.append(buf, r);
                continue;
            }
            pollfd p{fMaster, POLLIN, 0};
            ::poll(&p, 1, 10);
        }
        return got;
    }

private:
    int fMaster = -1;
    int fSlave = -1;
    QString fPath;
};

// Another process that holds a device the way the port object does (exclusive flock) until the
// holder is destroyed. Make it before the test opens ports: the child shares the descriptors the
// parent has open at the fork, and with them their locks.
class THolder
{
public:
    explicit THolder(const QString& path)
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
        if (::poll(&p, 1, 5000) == 1 && ::read(ready[0], &ok, 1) == 1)
            fHeld = ok == '1';
        ::close(ready[0]);
    }
    ~THolder()
    {
        if (fPid <= 0)
            return;
        ::close(fRelease[1]);
        int status;
        QElapsedTimer timer;
        timer.start();
        while (::waitpid(fPid, &status, WNOHANG) == 0) {
            if (timer.elapsed() > 5000) {
                ::kill(fPid, SIGKILL);
                ::waitpid(fPid, &status, 0);
                break;
            }
            ::usleep(1000);
        }
    }
    THolder(const THolder&) = delete;
    THolder& operator=(const THolder&) = delete;

    bool Held() const { return fHeld; }

private:
    pid_t fPid = -1;
    int fRelease[2] = {-1, -1};
    bool fHeld = false;
};
