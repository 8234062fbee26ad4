#include "support/SimProcess.h"

#include "support/Wait.h"

#include <csignal>

namespace {

// Moves the complete lines of buf into lines.
void TakeLines(QByteArray& buf, QStringList& lines)
{
    qsizetype nl;
    while ((nl = buf.indexOf('\n')) >= 0) {
        lines.append(QString::fromUtf8(buf.left(nl)));
        buf.remove(0, nl + 1);
    }
}

} // namespace

bool TSimProcess::Start(const QStringList& args)
{
    m_process.start(QStringLiteral(KV_BIN_DIR "/kv2907sim"), args);
    if (!m_process.waitForStarted(10000))
        return false;
    WaitUntil(
        [this] {
            Collect();
            return !m_path.isEmpty() || m_process.state() != QProcess::Running;
        },
        10000);
    return !m_path.isEmpty();
}

bool TSimProcess::HasNotice(const QString& prefix)
{
    for (const QString& line : Notices())
        if (line.startsWith(prefix))
            return true;
    return false;
}

QString TSimProcess::Stats()
{
    const qsizetype before = Notices().size();
    ::kill(static_cast<pid_t>(m_process.processId()), SIGUSR1);
    QString stats;
    WaitUntil(
        [&] {
            for (qsizetype i = before; i < Notices().size(); ++i)
                if (m_err[i].startsWith(QLatin1String("STATS ")))
                    stats = m_err[i];
            return !stats.isEmpty();
        },
        5000);
    return stats;
}

QString TSimProcess::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return QString();
    m_process.terminate();
    m_process.waitForFinished(5000);
    Collect();
    for (qsizetype i = m_err.size() - 1; i >= 0; --i)
        if (m_err[i].startsWith(QLatin1String("STATS ")))
            return m_err[i];
    return QString();
}

void TSimProcess::Collect()
{
    m_outBuf += m_process.readAllStandardOutput();
    m_errBuf += m_process.readAllStandardError();
    TakeLines(m_outBuf, m_out);
    TakeLines(m_errBuf, m_err);
    if (m_path.isEmpty() && !m_out.isEmpty())
        m_path = m_out.takeFirst();
}
