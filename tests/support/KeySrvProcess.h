#pragma once

#include "support/ChildProcess.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// kv2907keysrv on a free loopback port for one test; stopped when the object goes.
class TKeySrvProcess
{
public:
    explicit TKeySrvProcess(const QStringList& args = {});
    TKeySrvProcess(const TKeySrvProcess&) = delete;
    TKeySrvProcess& operator=(const TKeySrvProcess&) = delete;

    // 0 when the server did not start.
    int Port() const { return m_port; }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString Url() const { return QStringLiteral("http://") + Address(); }

private:
    TChildProcess m_process;
    int m_port = 0;
};

// A loopback port nobody listens on: taken from the system, then released.
quint16 ClosedPort();

// The fields of each line of kv2907keysrv's journal (one line per GetKeys, "name=value" fields
// between tabs); none when the file cannot be read.
QList<QMap<QString, QString>> JournalLines(const QString& path);
