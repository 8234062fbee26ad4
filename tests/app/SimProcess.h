/*
 * Runs the simulator as a child process and splits its stdout and stderr into lines as they
 * arrive. The first stdout line is taken as the device path and removed from the report; Start
 * waits up to 10 s for it. Each accessor collects pending output before answering, so Report and
 * Notices are current when read. Stats and Stop look for STATS lines on stderr; Stop also
 * terminates the process, and the destructor calls it.
 */
#pragma once

#include "PtyPair.h"

#include <QProcess>
#include <QStringList>
#include <csignal>

// kv2907sim as a test starts it: its device path, the report lines it printed on stdout and the
// notices on stderr.
class TSimProcess
{
public:
    ~TSimProcess() { Stop(); }

    bool Start(const QStringList& args)
    {
        m_process.start(QStringLiteral(KV_BIN_DIR "/kv2907sim"), args);
        if (!m_process.waitForStarted(10000))
            return false;
        // Stops waiting early when the process exits, so a start that fails returns false without
        // waiting the full 10 s.
        WaitUntil(
            [this] {
                Collect();
                return !m_path.isEmpty() || m_process.state() != QProcess::Running;
            },
            10000);
        return !m_path.isEmpty();
    }

    const QString& DevicePath() const { return m_path; }
    const QStringList& Report() { return Collect(), m_out; }
    const QStringList& Notices() { return Collect(), m_err; }

    bool HasNotice(const QString& prefix)
    {
        for (const QString& line : Notices())
            if (line.startsWith(prefix))
                return true;
        return false;
    }

    // The STATS line after SIGUSR1 (empty when none came within 5 s).
    QString Stats()
    {
        // Notices are counted before the signal, so only STATS lines printed after it are taken;
        // the latest one found wins.
        const qsizetype before = Notices().size();
        ::kill(static_cast<pid_t>(m_process.processId()), SIGUSR1);
        QString stats;
        WaitUntil([&] {
            // Notices() collects on every call, so m_err is up to date when indexed.
            for (qsizetype i = before; i < Notices().size(); ++i)
                if (m_err[i].startsWith(QLatin1String("STATS ")))
                    stats = m_err[i];
            return !stats.isEmpty();
        });
        return stats;
    }

    // Ends the simulator; its last STATS line.
    QString Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return QString();
        m_process.terminate();
        m_process.waitForFinished(5000);
        Collect();
        // Searching from the end returns the last STATS line the simulator printed.
        for (qsizetype i = m_err.size() - 1; i >= 0; --i)
            if (m_err[i].startsWith(QLatin1String("STATS ")))
                return m_err[i];
        return QString();
    }

private:
    void Collect()
    {
        m_outBuf += m_process.readAllStandardOutput();
        m_errBuf += m_process.readAllStandardError();
        Lines(m_outBuf, m_out);
        Lines(m_errBuf, m_err);
        // Only the first stdout line becomes the path; all later lines stay in the report.
        if (m_path.isEmpty() && !m_out.isEmpty())
            m_path = m_out.takeFirst();
    }

    static void Lines(QByteArray& buf, QStringList& lines)
    {
        qsizetype nl;
        // An unfinished last line stays in the buffer until its newline arrives.
        while ((nl = buf.indexOf('\n')) >= 0) {
            lines.append(QString::fromUtf8(buf.left(nl)));
            buf.remove(0, nl + 1);
        }
    }

    QProcess m_process;
    QString m_path;
    QByteArray m_outBuf, m_errBuf;
    QStringList m_out, m_err;
};
