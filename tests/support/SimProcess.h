#pragma once

#include "support/ChildProcess.h"

#include <QString>
#include <QStringList>

// kv2907sim as a test starts it: its device path, the report lines it printed on stdout and the
// notices on stderr. Stopped when the object goes.
class TSimProcess
{
public:
    ~TSimProcess() { Stop(); }

    // Starts the simulator with args; true once it has named its device path.
    bool Start(const QStringList& args);

    const QString& DevicePath() const { return m_path; }
    const QStringList& Report() { return Collect(), m_out; }
    const QStringList& Notices() { return Collect(), m_err; }

    bool HasNotice(const QString& prefix);

    // The STATS line after SIGUSR1 (empty when none came within 5 s).
    QString Stats();

    // Ends the simulator; its last STATS line.
    QString Stop();

private:
    void Collect();

    TChildProcess m_process;
    QString m_path;
    QByteArray m_outBuf, m_errBuf;
    QStringList m_out, m_err;
};
