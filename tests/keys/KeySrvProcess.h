/*
 * Runs kv2907keysrv as a child process for one test. With port 0 the server picks a free loopback
 * port and reports it on its first output line, which the constructor parses. If the process fails
 * to start, or the line has another form, Port() stays 0. The destructor terminates the process
 * and kills it if it hasn't finished within five seconds.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// kv2907keysrv on a free loopback port for one test; stopped when the object goes.
class TKeySrvProcess
{
public:
    explicit TKeySrvProcess(const QStringList& args = {})
    {
        m_process.setProgram(QStringLiteral(KV_BIN_DIR "/kv2907keysrv"));
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        // Waits for a whole line to arrive. Each wait is bounded by ten seconds, and the loop ends
        // on the first timeout.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        const QString prefix = QStringLiteral("listening on 127.0.0.1:");
        if (line.startsWith(prefix))
            m_port = line.mid(prefix.size()).toInt();
    }

    ~TKeySrvProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int Port() const { return m_port; }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString Url() const { return QStringLiteral("http://") + Address(); }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    int m_port = 0;
};
