#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

// A program a test starts, with its standard output and error on pipes. Started with a plain
// fork and exec: QProcess starts children with vfork semantics (the child runs in the parent's
// memory until exec), which the thread sanitizer cannot follow; its view of the test's own
// threads then goes wrong. Ended (SIGTERM, then SIGKILL) and reaped when the object goes.
class TChildProcess
{
public:
    TChildProcess() = default;
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    ~TChildProcess() { Stop(5000); }

    // False when the program could not be started. Without captureErr the program writes its
    // standard error to the test's.
    bool Start(const QString& program, const QStringList& args, bool captureErr = true);
    pid_t Pid() const { return m_pid; }
    bool Running();

    // What the program wrote since the last call, without waiting.
    QByteArray TakeOut() { return Drain(true); }
    QByteArray TakeErr() { return Drain(false); }

    // Asks the program to end (SIGTERM) and waits up to waitMs, then kills it; what it wrote until
    // then stays readable.
    void Stop(int waitMs);

private:
    QByteArray Drain(bool out);

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    QByteArray m_outLeft, m_errLeft; // read while stopping
};
