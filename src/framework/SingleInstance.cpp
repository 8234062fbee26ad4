#include "framework/SingleInstance.h"

#include "framework/FileLock.h"
#include "framework/InstanceMessage.h"
#include "framework/InstanceName.h"
#include "framework/KvError.h"
#include "framework/RuntimeDir.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

namespace {

constexpr int kConnectWaitMs = 1000;

} // namespace

TSingleInstance::TSingleInstance(QObject* parent) : TSingleInstance(InstanceName(), parent) {}

TSingleInstance::TSingleInstance(const QString& instanceName, QObject* parent)
    : QObject(parent), m_name(instanceName)
{
}

TSingleInstance::~TSingleInstance()
{
    if (m_server)
        m_server->close(); // removes the socket file
}

QString TSingleInstance::ServerPath() const
{
    return UserRuntimeDir() + QLatin1Char('/') + m_name + QStringLiteral(".sock");
}

bool TSingleInstance::IsListening() const
{
    return m_server && m_server->isListening();
}

bool TSingleInstance::CheckSingleInstance(const QStringList& arguments)
{
    // Two starts at the same moment: the second waits here until the first listens.
    TFileLockGuard guard(ServerPath());
    if (SendArguments(arguments))
        return true;
    Listen();
    return false;
}

bool TSingleInstance::SendArguments(const QStringList& arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(ServerPath());
    if (!socket.waitForConnected(kConnectWaitMs))
        return false; // nobody listens: no socket, or one a crashed copy left
    socket.write(EncodeInstanceBatch(arguments));
    if (!socket.waitForBytesWritten(timeoutMs))
        return true; // a running copy exists; it may be busy, but it is not this process's turn
    // Wait for the running copy to have handled the batch, as long as it is connected.
    while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(timeoutMs))
            break;
    }
    socket.disconnectFromServer();
    return true;
}

void TSingleInstance::Listen()
{
    const QString path = ServerPath();
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        // A socket file without a listener (a crashed copy's): nobody answered above.
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            const QString reason = server->errorString();
            delete server;
            throw KvError(QStringLiteral("Single instance: cannot listen on %1: %2").arg(path, reason));
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
}

void TSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto reader = std::make_shared<TInstanceTextReader>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] {
            reader->Append(socket->readAll());
            QString text;
            try {
                while (reader->Next(text)) {
                    emit textReceived(text);
                    if (text == QLatin1String("2")) {
                        socket->write(QByteArray(1, kInstanceAck));
                        socket->flush();
                    }
                }
            } catch (const KvError&) {
                socket->abort(); // not our framing: drop the connection
            }
        });
    }
}
