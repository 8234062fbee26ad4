#include "support/KeySrvProcess.h"

TKeySrvProcess::TKeySrvProcess(const QStringList& args)
{
    m_process.setProgram(QStringLiteral(KV_BIN_DIR "/kv2907keysrv"));
    m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return;
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on 127.0.0.1:");
    if (line.startsWith(prefix))
        m_port = line.mid(prefix.size()).toInt();
}

TKeySrvProcess::~TKeySrvProcess()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
