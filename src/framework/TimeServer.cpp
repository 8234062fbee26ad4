#include "framework/TimeServer.h"

#include "framework/AppIni.h"
#include "framework/Clock.h"
#include "framework/KvError.h"

#include <QLoggingCategory>
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcTimeServer, "kv.timeserver", QtWarningMsg)

namespace {

constexpr qint64 kValidInterval = 21600000; // 6 hours
constexpr qint64 kRetryInterval = 60000;    // 1 minute
constexpr qint64 kMaxDelayMs = 1000;
constexpr qint64 kMaxSkewMs = 2LL * 86400000;
constexpr int kStopWaitMs = 2000;
// The thread looks at the time at least this long after its last look, ...
constexpr qint64 kCheckMs = 100;
// ... when the next synchronisation is due, and at the latest this long after its last look
// (the tick count may jump).
constexpr qint64 kLongestWaitMs = 1000;

std::atomic<qint64> g_offsetMs{0};

// The process-wide thread. Its mutex guards start and stop only.
std::mutex g_threadMutex;
std::unique_ptr<TTimeServer> g_timeServer;

// Stops a thread still running when the program ends without the shutdown step.
struct TStopAtExit
{
    ~TStopAtExit() { StopTimeThread(); }
} g_stopAtExit;

} // namespace

QDateTime ServerNow()
{
    return Clock::currentDateTime().addMSecs(g_offsetMs.load());
}

qint64 ServerClockOffsetMs()
{
    return g_offsetMs.load();
}

void ResetServerClockOffset()
{
    g_offsetMs.store(0);
}

TTimeServerConfig TimeServerConfigFromSettings()
{
    const TKVIniFile& ini = AppIni();
    const QString section = QStringLiteral("TimeServer");
    TTimeServerConfig config;
    config.host1 =
        ini.ReadString(section, QStringLiteral("Host1"), QStringLiteral("time.standards-institute.example"));
    config.host2 = ini.ReadString(section, QStringLiteral("Host2"), QStringLiteral("pool.ntp.example"));
    const int port = ini.ReadInteger(section, QStringLiteral("Port"), 123);
    config.port = port > 0 && port <= 65535 ? static_cast<quint16>(port) : 123;
    return config;
}

TTimeServer::TTimeServer(const TTimeServerConfig& config) : FHost1(config.host1), FHost2(config.host2)
{
    IdSNTP.Host = FHost1;
    IdSNTP.Port = config.port;
    IdSNTP.ReceiveTimeoutMs = config.receiveTimeoutMs;
}

TTimeServer::~TTimeServer()
{
    Stop();
    wait();
}

void TTimeServer::Stop()
{
    requestInterruption();
    {
        // Taken once so that a thread between its check and its wait is waiting when woken.
        std::lock_guard lock(fWakeLock);
    }
    fWake.notify_all();
}

void TTimeServer::Synchronise()
{
    fValid = true;
    TSntpResult answer;
    try {
        answer = IdSNTP.Query();
        fCET = answer.serverTime.toLocalTime();
    } catch (const KvError& e) {
        qCDebug(lcTimeServer) << e.message();
        fValid = false;
    }
    // A server more than two days away from our corrected clock is taken to be wrong rather
    // than our clock; a slow answer says too little about the time it was sent.
    if (fValid) {
        const qint64 ours = answer.clientReceive.toMSecsSinceEpoch() + g_offsetMs.load();
        if (qAbs(answer.serverTime.toMSecsSinceEpoch() - ours) > kMaxSkewMs)
            fValid = false;
    }
    if (fValid && answer.delayMs > kMaxDelayMs)
        fValid = false;

    if (fValid) {
        g_offsetMs.store(answer.offsetMs);
        FTmOut = kValidInterval;
    } else {
        std::swap(FHost1, FHost2);
        IdSNTP.Host = FHost1;
        FTmOut = kRetryInterval;
    }
    ++FSyncCount;
}

void TTimeServer::run()
{
    while (!isInterruptionRequested()) {
        const qint64 left = LastTickCnt + FTmOut - Clock::tickMs();
        {
            std::unique_lock lock(fWakeLock);
            fWake.wait_for(lock, std::chrono::milliseconds(std::clamp(left, kCheckMs, kLongestWaitMs)),
                           [this] { return isInterruptionRequested(); });
        }
        if (isInterruptionRequested())
            break;
        const qint64 tick = Clock::tickMs();
        if (qAbs(tick - LastTickCnt) >= FTmOut) {
            LastTickCnt = tick;
            Synchronise();
        }
    }
}

void StartTimeThread()
{
    StartTimeThread(TimeServerConfigFromSettings());
}

void StartTimeThread(const TTimeServerConfig& config)
{
    std::lock_guard lock(g_threadMutex);
    if (g_timeServer)
        return;
    g_timeServer = std::make_unique<TTimeServer>(config);
    g_timeServer->start();
}

void StopTimeThread()
{
    std::lock_guard lock(g_threadMutex);
    if (!g_timeServer)
        return;
    g_timeServer->Stop();
    if (!g_timeServer->wait(QDeadlineTimer(kStopWaitMs)))
        (void)g_timeServer.release(); // blocked in a name lookup: the process exit ends it
    g_timeServer.reset();
}
