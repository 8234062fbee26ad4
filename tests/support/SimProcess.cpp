/*
 * Runs kv2907sim through TChildProcess and turns its two output streams into lines. Collect
 * appends new bytes to the buffers and moves whole lines into m_out and m_err. It takes the first
 * stdout line as the device path; an unfinished line waits in its buffer for the next call.
 * Report, Notices and the methods built on them call Collect first, so they see the newest lines.
 */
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
        // Removes the line and its newline; for "a\nb", "a" is moved and "b" stays for later.
        buf.remove(0, nl + 1);
    }
}

} // namespace

bool TSimProcess::Start(const QStringList& args)
{
    if (!m_process.Start(QStringLiteral(KV_BIN_DIR "/kv2907sim"), args))
        return false;
    WaitUntil(
        [this] {
            Collect();
            return !m_path.isEmpty() || !m_process.Running();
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
    // Only notices after this index count, so a STATS line from an earlier signal is not returned.
    const qsizetype before = Notices().size();
    if (m_process.Pid() > 0)
        ::kill(m_process.Pid(), SIGUSR1);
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
    if (!m_process.Running())
        return QString();
    m_process.Stop(5000);
    Collect();
    // Searched from the end so that the newest STATS line wins.
    for (qsizetype i = m_err.size() - 1; i >= 0; --i)
        if (m_err[i].startsWith(QLatin1String("STATS ")))
            return m_err[i];
    return QString();
}

void TSimProcess::Collect()
{
    m_outBuf += m_process.TakeOut();
    m_errBuf += m_process.TakeErr();
    TakeLines(m_outBuf, m_out);
    TakeLines(m_errBuf, m_err);
    if (m_path.isEmpty() && !m_out.isEmpty())
        m_path = m_out.takeFirst();
}
