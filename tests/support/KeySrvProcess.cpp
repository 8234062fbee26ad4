#include "support/KeySrvProcess.h"

#include "support/Wait.h"

TKeySrvProcess::TKeySrvProcess(const QStringList& args)
{
    if (!m_process.Start(QStringLiteral(KV_BIN_DIR "/kv2907keysrv"),
                         QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args, false))
        return;
    // Its first line names the port it listens on.
    QByteArray out;
    WaitUntil(
        [&] {
            out += m_process.TakeOut();
            return out.contains('\n') || !m_process.Running();
        },
        10000);
    const QString line = QString::fromUtf8(out.left(out.indexOf('\n'))).trimmed();
    const QString prefix = QStringLiteral("listening on 127.0.0.1:");
    if (line.startsWith(prefix))
        m_port = line.mid(prefix.size()).toInt();
}

TKeySrvProcess::~TKeySrvProcess()
{
    m_process.Stop(5000);
}
