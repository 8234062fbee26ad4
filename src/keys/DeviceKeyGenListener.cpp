/*
 * Runs a TCP listener for key-generator messages on background threads. Start launches the accept
 * thread and blocks on a promise until listening has succeeded or failed. The accept thread polls
 * the server socket and an eventfd, starts one Serve thread per accepted descriptor, and joins
 * finished ones. Each Serve thread reads messages with blocking reads, stores the latest key under
 * the mutex and logs the compile date. Stop sets the atomic flag, wakes the accept thread through
 * the eventfd and joins every thread.
 */
#include "keys/DeviceKeyGenListener.h"

#include "framework/Clock.h"
#include "framework/KvError.h"
#include "keys/KeyGenMessage.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <cerrno>
#include <future>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPollMs = 50; // how often blocked threads look at the stop flag

const QString kBadMessage = QStringLiteral("Fout in DeviceKeyGen message");

// Hands accepted sockets over as descriptors, so each connection's thread owns its socket.
class TDescriptorServer : public QTcpServer
{
public:
    // Filled by incomingConnection during waitForNewConnection on the accept thread and drained
    // right after on the same thread, so it needs no lock.
    std::vector<qintptr> pending;

protected:
    void incomingConnection(qintptr descriptor) override { pending.push_back(descriptor); }
};

enum class TRead
{
    Ok,
    Closed,
    TimedOut,
    Stopped,
};

// Blocks until count bytes are read. deadline < 0 waits as long as the peer stays connected.
TRead ReadExact(QTcpSocket& socket, char* out, qint64 count, qint64 deadline, const std::atomic<bool>& stop)
{
    qint64 got = 0;
    while (got < count) {
        // read returns only what is already buffered and does not block; -1 means the socket has
        // failed.
        const qint64 n = socket.read(out + got, count - got);
        if (n < 0)
            return TRead::Closed;
        got += n;
        if (got == count)
            break;
        if (stop)
            return TRead::Stopped;
        if (deadline >= 0 && Clock::tickMs() >= deadline)
            return TRead::TimedOut;
        // A wait that times out is normal; the read counts as closed only when the socket is also
        // no longer connected and nothing is buffered. Each wait lasts at most kPollMs, so the
        // stop flag and the deadline are checked about every 50 ms.
        if (!socket.waitForReadyRead(kPollMs) && socket.state() != QAbstractSocket::ConnectedState &&
            socket.bytesAvailable() == 0)
            return TRead::Closed;
    }
    return TRead::Ok;
}

} // namespace

TDeviceKeyGenListener::TDeviceKeyGenListener(TKeysLog log) : m_log(std::move(log)) {}

TDeviceKeyGenListener::~TDeviceKeyGenListener()
{
    Stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void TDeviceKeyGenListener::Start(const QString& address, quint16 port)
{
    // Stopping first lets Start be called again to listen on another address.
    Stop();
    if (m_wakeFd < 0) {
        // Made once and reused across restarts; only the destructor closes it.
        m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (m_wakeFd < 0)
            RaiseError(QStringLiteral("Key generator listener cannot start: %1").arg(qt_error_string(errno)));
    }
    m_stop = false;
    auto started = std::make_shared<std::promise<QString>>();
    std::future<QString> result = started->get_future();
    m_acceptThread = std::thread(&TDeviceKeyGenListener::AcceptLoop, this, address, port, started);
    // Blocks until the accept thread reports; an empty text means it is listening and m_port is
    // set.
    const QString error = result.get();
    if (!error.isEmpty()) {
        // The failed accept thread has already returned, so this join does not wait.
        m_acceptThread.join();
        RaiseError(error);
    }
    m_active = true;
}

void TDeviceKeyGenListener::Stop()
{
    m_stop = true;
    if (m_acceptThread.joinable()) {
        ::eventfd_write(m_wakeFd, 1);
        m_acceptThread.join();
    }
    // The accept thread is joined first, so no connection can be added now; the list is swapped
    // out under the lock and joined outside it, because each Serve thread takes m_mutex to store a
    // key.
    std::list<std::unique_ptr<TConnection>> connections;
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    for (auto& c : connections)
        c->thread.join();
    m_active = false;
}

QByteArray TDeviceKeyGenListener::KeysAES() const
{
    std::lock_guard lock(m_mutex);
    return m_keysAes;
}

int TDeviceKeyGenListener::Connections() const
{
    std::lock_guard lock(m_mutex);
    int serving = 0;
    for (const auto& c : m_connections)
        serving += c->done ? 0 : 1;
    return serving;
}

void TDeviceKeyGenListener::AcceptLoop(QString address, quint16 port,
                                       std::shared_ptr<std::promise<QString>> started)
{
    TDescriptorServer server;
    const QHostAddress host(address);
    if (host.isNull() || !server.listen(host, port)) {
        started->set_value(QStringLiteral("Key generator listener cannot listen on %1:%2: %3")
                               .arg(address)
                               .arg(port)
                               .arg(host.isNull() ? QStringLiteral("not an address") : server.errorString()));
        return;
    }
    // Reading the bound port here makes a start on port 0 report the port actually chosen.
    m_port = server.serverPort();
    started->set_value(QString());

    // Sleeps until a peer connects, a connection ends (its thread is then joined) or Stop wakes it.
    pollfd fds[2] = {{static_cast<int>(server.socketDescriptor()), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    while (!m_stop) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            m_log(-1, QStringLiteral("Key generator listener stopped: ") + qt_error_string(errno), clRed);
            break;
        }
        if (fds[1].revents & POLLIN) {
            eventfd_t ignored;
            ::eventfd_read(m_wakeFd, &ignored);
        }
        // With 0 ms, waitForNewConnection takes the pending connections through incomingConnection
        // without blocking.
        if (fds[0].revents != 0)
            server.waitForNewConnection(0);
        for (qintptr descriptor : server.pending) {
            auto connection = std::make_unique<TConnection>();
            TConnection* self = connection.get();
            // Connections and Stop read the list, so it changes only under the lock; self stays
            // valid because the list moves the unique_ptr, not the TConnection it owns.
            std::lock_guard lock(m_mutex);
            self->thread = std::thread(&TDeviceKeyGenListener::Serve, this, descriptor, self);
            m_connections.push_back(std::move(connection));
        }
        server.pending.clear();
        // Runs on every wake-up, and each ending Serve writes the eventfd, so finished threads are
        // joined soon after they end.
        ReapFinished();
    }
}

void TDeviceKeyGenListener::ReapFinished()
{
    std::list<std::unique_ptr<TConnection>> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->done) {
                finished.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : finished)
        c->thread.join();
}

void TDeviceKeyGenListener::Serve(qintptr descriptor, TConnection* self)
{
    QTcpSocket socket;
    if (socket.setSocketDescriptor(descriptor)) {
        for (;;) {
            char header[kKeyGenHeaderSize];
            // The first byte may be long in coming; the rest of a message may not.
            if (ReadExact(socket, header, 1, -1, m_stop) != TRead::Ok)
                break;
            const qint64 deadline = Clock::tickMs() + m_messageTimeoutMs;
            TRead r = ReadExact(socket, header + 1, kKeyGenHeaderSize - 1, deadline, m_stop);
            // A length below the minimum is logged and reading starts over at the next header.
            if (r == TRead::Ok && static_cast<uint8_t>(header[1]) < kKeyGenMinLength) {
                m_log(-1, kBadMessage, clRed);
                continue;
            }
            char key[kKeyGenKeySize];
            if (r == TRead::Ok)
                r = ReadExact(socket, key, kKeyGenKeySize, deadline, m_stop);
            // A time-out or a peer that closes mid-message is logged; a stop ends the connection
            // without a log line.
            if (r != TRead::Ok) {
                if (r != TRead::Stopped)
                    m_log(-1, kBadMessage, clRed);
                break;
            }
            {
                std::lock_guard lock(m_mutex);
                m_keysAes = QByteArray(key, kKeyGenKeySize);
            }
            // t follows the unused byte and n, at offset 2 of the header.
            const uint32_t t = qFromLittleEndian<uint32_t>(header + 2);
            m_log(0, QStringLiteral("New firmware compile: Date= ") + CompileDateText(t), clMaroon);
        }
        socket.abort();
    }
    // Marking done before waking the accept thread lets it join this thread at once instead of
    // only at Stop.
    self->done = true;
    ::eventfd_write(m_wakeFd, 1);
}
