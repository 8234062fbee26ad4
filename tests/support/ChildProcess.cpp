/*
 * Runs a program as a child with its stdout, and its stderr if asked, piped back to nonblocking
 * descriptors. Running reaps the child, Drain collects output, and Stop ends the child and keeps
 * unread output for a later Drain.
 */
#include "support/ChildProcess.h"

#include "support/Wait.h"

#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

bool TChildProcess::Start(const QString& program, const QStringList& args, bool captureErr)
{
    // Everything the child needs is made before the fork: after it, only exec-safe calls.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& arg : args)
        storage.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    // Close-on-exec keeps the spare pipe ends out of the exec'd program. dup2 clears that flag on
    // the copies it makes.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (captureErr)
            ::dup2(err[1], STDERR_FILENO);
        // Stdin comes from /dev/null, so the child never reads the test's own input.
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, STDIN_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The write ends are closed in the parent first, so reads see end-of-file once the child
    // exits.
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return false;
    }
    m_pid = pid;
    m_out = out[0];
    m_err = err[0];
    ::fcntl(m_out, F_SETFL, O_NONBLOCK);
    ::fcntl(m_err, F_SETFL, O_NONBLOCK);
    return true;
}

bool TChildProcess::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        // Clearing the pid stops later calls from waiting on a pid that may have been reused.
        m_pid = -1;
        return false;
    }
    return true;
}

QByteArray TChildProcess::Drain(bool out)
{
    // Output that Stop kept back is returned first.
    QByteArray bytes = std::exchange(out ? m_outLeft : m_errLeft, {});
    const int fd = out ? m_out : m_err;
    if (fd < 0)
        return bytes;
    char buf[4096];
    ssize_t n;
    // Stops at end-of-file or, since the descriptor is nonblocking, as soon as no data is ready.
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        bytes.append(buf, n);
    return bytes;
}

void TChildProcess::Stop(int waitMs)
{
    if (Running()) {
        ::kill(m_pid, SIGTERM);
        // SIGTERM first; SIGKILL only if the child is still alive after waitMs.
        if (!WaitUntil([this] { return !Running(); }, waitMs)) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    for (const bool out : {true, false}) {
        int& fd = out ? m_out : m_err;
        if (fd < 0)
            continue;
        // Output is read before the descriptor closes and kept in m_outLeft or m_errLeft, so a
        // Drain after Stop still returns it.
        QByteArray rest = Drain(out);
        (out ? m_outLeft : m_errLeft) = std::move(rest);
        ::close(fd);
        fd = -1;
    }
}
