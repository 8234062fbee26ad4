#pragma once

#include "keys/KeysLog.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// The key-generator listener: a TCP server whose accept loop and connections each run on a thread
// of their own with blocking reads, so a slow or silent peer never holds up the window thread.
// Each message logs its compile date (maroon) or "Fout in DeviceKeyGen message" (red); its key is
// kept in KeysAES.
//
// Start and Stop belong to the owner's thread. Locks: m_mutex (owned by this object) guards
// m_connections and m_keysAes; it is never held while logging or joining a thread. m_port is
// written by the accept thread before Start returns (the start-up promise orders it) and only
// read afterwards; the flags are atomic. m_wakeFd (an eventfd) is made by Start before the accept
// thread exists and closed by the destructor after every thread is joined; Stop and each ending
// connection write it to wake the accept thread, which alone reads it.
class TDeviceKeyGenListener
{
public:
    explicit TDeviceKeyGenListener(TKeysLog log);
    ~TDeviceKeyGenListener();

    TDeviceKeyGenListener(const TDeviceKeyGenListener&) = delete;
    TDeviceKeyGenListener& operator=(const TDeviceKeyGenListener&) = delete;

    // Listens on address:port (port 0 picks a free one). Raises KvError when it cannot.
    void Start(const QString& address, quint16 port);
    // Closes the listener and every connection, and waits for their threads.
    void Stop();

    bool Active() const { return m_active; }
    quint16 Port() const { return m_port; }
    QByteArray KeysAES() const;
    // Connections taken and still being served.
    int Connections() const;

    // How long the rest of a message may take once its first byte arrived; a peer that sends half
    // a message and then stalls is logged and disconnected.
    void SetMessageTimeoutMs(int ms) { m_messageTimeoutMs = ms; }

private:
    struct TConnection
    {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop(QString address, quint16 port, std::shared_ptr<std::promise<QString>> started);
    void Serve(qintptr descriptor, TConnection* self);
    void ReapFinished();

    TKeysLog m_log;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_messageTimeoutMs{10000};
    quint16 m_port = 0;
    int m_wakeFd = -1;
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    std::list<std::unique_ptr<TConnection>> m_connections;
    QByteArray m_keysAes;
};
