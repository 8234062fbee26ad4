#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <unistd.h>

// A pseudo-terminal pair: the serial port object opens the device end by its path, the test plays
// the device on the other end (non-blocking).
class TPtyPair
{
public:
    TPtyPair()
    {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_path = QString::fromLocal8Bit(name);
    }
    ~TPtyPair()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;

    const QString& Path() const { return m_path; }

    void Send(const QByteArray& bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                QThread::msleep(1);
        }
    }

    // What the port object has written, collected until want bytes came or timeoutMs passed.
    // The port object's writes have reached the terminal when they return, so a short time-out
    // shows that nothing was written.
    QByteArray Received(qsizetype want, int timeoutMs = 5000) const
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        char buf[4096];
        while (got.size() < want && t.elapsed() < timeoutMs) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
            else
                QThread::msleep(2);
        }
        return got;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

// Polls until done() or timeoutMs passed, letting events run; returns done().
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return done();
}
