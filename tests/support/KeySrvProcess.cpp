/*
 * Starts kv2907keysrv with --port 0 so the system picks a free port, then reads that port from the
 * first line the server prints. Two free functions sit beside it: one gives a loopback port with
 * no listener, the other parses the server's tab-separated journal.
 */
#include "support/KeySrvProcess.h"

#include "support/Wait.h"

#include <QFile>
#include <QTcpServer>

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

quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The probe stops listening when it goes out of scope, so the port returned is unbound again.
    return probe.serverPort();
}

QList<QMap<QString, QString>> JournalLines(const QString& path)
{
    QFile file(path);
    QList<QMap<QString, QString>> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QMap<QString, QString> fields;
        for (const QByteArray& field : line.split('\t')) {
            const qsizetype eq = field.indexOf('=');
            // A field without '=' gives eq -1, so the whole field becomes both name and value. A
            // repeated name keeps the later value.
            fields[QString::fromUtf8(field.left(eq))] = QString::fromUtf8(field.mid(eq + 1));
        }
        lines.append(fields);
    }
    return lines;
}
