#pragma once

#include "framework/SntpClient.h"

#include <QDateTime>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

// The corrected clock: the local clock (the program's Clock) plus the offset measured by the
// last valid SNTP exchange, 0 until then. Never waits for the network.
QDateTime ServerNow();

// The offset in force, in milliseconds. Reset is for tests and for a new start.
qint64 ServerClockOffsetMs();
void ResetServerClockOffset();

struct TTimeServerConfig
{
    QString host1;
    QString host2;
    quint16 port = 123;
    int receiveTimeoutMs = 500;
};

// Section "TimeServer": "Host1", "Host2" and "Port" of the settings, with defaults that are
// placeholders until the site names its servers.
TTimeServerConfig TimeServerConfigFromSettings();

// The SNTP time thread: every 100 ms it checks whether the next synchronisation is due; a valid
// one sets the offset and waits six hours, a failed one swaps the two hosts and retries after a
// minute. Failures stay inside the thread.
//
// Only the thread itself touches the fields below once it runs (tests call Synchronise on an
// object whose thread is not started). The offset it publishes is an atomic, so ServerNow takes
// no lock and never waits for an exchange in progress.
class TTimeServer : public QThread
{
public:
    explicit TTimeServer(const TTimeServerConfig& config);
    ~TTimeServer() override;

    // As ServerNow.
    QDateTime Now() const { return ServerNow(); }

    // One synchronisation with Host1.
    void Synchronise();
    // Asks the thread to end and wakes it from its wait.
    void Stop();

    bool Valid() const { return fValid; }
    const QString& Host1() const { return FHost1; }
    const QString& Host2() const { return FHost2; }
    qint64 TmOut() const { return FTmOut; }
    const QDateTime& CET() const { return fCET; }
    int SyncCount() const { return FSyncCount.load(); }

protected:
    void run() override;

private:
    QDateTime fCET;         // server time of the last answer
    qint64 LastTickCnt = 0; // tick when the last synchronisation started
    qint64 FTmOut = 0;      // ms from LastTickCnt to the next synchronisation
    QString FHost1;         // asked next
    QString FHost2;
    TSntpClient IdSNTP;
    bool fValid = false;
    std::atomic<int> FSyncCount{0}; // finished synchronisations, for observers
    // The thread waits on fWake between its looks at the time; fWakeLock guards only that wait
    // and is never held with another lock.
    std::mutex fWakeLock;
    std::condition_variable fWake;
};

// Start-up and shutdown steps of the one process-wide time thread. Stopping asks the thread to
// end and waits a short while; a thread stuck in a name lookup is left to the process exit.
void StartTimeThread();
void StartTimeThread(const TTimeServerConfig& config);
void StopTimeThread();
