#include "framework/GetGlobalIP.h"

#include "framework/AppIni.h"
#include "framework/Clock.h"
#include "framework/CurlHttpClient.h"
#include "framework/DayCount.h"
#include "framework/KvError.h"
#include "framework/TextFileCodec.h"
#include "framework/TimeServer.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <atomic>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcGlobalIP, "kv.globalip", QtWarningMsg)

namespace {

const QString kSection = QStringLiteral("sys");
constexpr qint64 kHourMs = 3600000;
constexpr qsizetype kMaxBody = 1024;
constexpr int kRequestTimeoutMs = 30000;
constexpr int kPollMs = 100;
constexpr int kStopWaitMs = 5000;

std::atomic<bool> g_stop{false};

// The instant of the last attempt (the address itself lives in the settings only). g_stateMutex
// guards it and is never held during a request or a settings access.
std::mutex g_stateMutex;
QDateTime g_lastLookup;

// The one lookup thread. g_threadMutex guards the pointer; it is taken before g_stateMutex when
// both are needed.
std::mutex g_threadMutex;
std::unique_ptr<TGetGlobalIP> g_thread;

// The client of the lookups; g_httpMutex guards the pointer only, never a request.
std::mutex g_httpMutex;
std::shared_ptr<THttpClient> g_http;

std::shared_ptr<THttpClient> HttpClient()
{
    std::lock_guard lock(g_httpMutex);
    if (!g_http)
        g_http = std::make_shared<TCurlHttpClient>(kMaxBody, QByteArray(kGlobalIPUserAgent), &g_stop);
    return g_http;
}

struct TStopAtExit
{
    ~TStopAtExit() { SetGlobalIPStop(); }
} g_stopAtExit;

QString ServiceUrl()
{
    QString server = AppIni().ReadString(kSection, QStringLiteral("globalIPServer"),
                                         QStringLiteral("http://whatismyip.example"));
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server + QStringLiteral("/json/WhatIsMyIP");
}

// One attempt; the answer when the service gave a usable one.
std::optional<QString> AskService()
{
    try {
        const THttpReply reply = HttpClient()->Get(ServiceUrl(), kRequestTimeoutMs);
        if (reply.status != 200) {
            qCDebug(lcGlobalIP) << "public-IP service answered" << reply.status;
            return std::nullopt;
        }
        const std::optional<QString> address = GlobalIPFromBody(reply.body);
        if (!address)
            qCDebug(lcGlobalIP) << "public-IP service sent an unusable body";
        return address;
    } catch (const KvError& e) {
        qCDebug(lcGlobalIP) << e.message();
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> GlobalIPFromBody(const QByteArray& body)
{
    QString text = DecodeTextFile(body);
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    for (QChar ch : text) {
        if (ch.unicode() < 32 || ch.unicode() == 127)
            return std::nullopt;
    }
    return text;
}

QString GlobalIP()
{
    const TKVIniFile& ini = AppIni();
    const QString address = ini.ReadString(kSection, QStringLiteral("globalIP"), QString());
    const QDateTime last = ini.ReadDateTime(kSection, QStringLiteral("globalIPDT"), DaysToDateTime(0));

    // A program that ends without the library's shutdown (the command-line companion) still
    // stops the lookup while the settings store exists.
    static std::once_flag postRoutine;
    if (QCoreApplication::instance())
        std::call_once(postRoutine, [] { qAddPostRoutine(&SetGlobalIPStop); });

    std::lock_guard threadLock(g_threadMutex);
    {
        std::lock_guard stateLock(g_stateMutex);
        g_lastLookup = last;
    }
    if (!g_stop.load() && !(g_thread && g_thread->isRunning())) {
        g_thread = std::make_unique<TGetGlobalIP>();
        g_thread->start();
    }
    return address;
}

void TGetGlobalIP::run()
{
    std::optional<QString> address;
    while (!g_stop.load() && !address) {
        const QDateTime now = ServerNow();
        bool due;
        {
            std::lock_guard lock(g_stateMutex);
            due = qAbs(g_lastLookup.msecsTo(now)) >= kHourMs;
            if (due)
                g_lastLookup = now;
        }
        if (!due) {
            Clock::noteRest();
            QThread::msleep(kPollMs);
            continue;
        }
        try {
            AppIni().WriteDateTime(kSection, QStringLiteral("globalIPDT"), now);
        } catch (const KvError& e) {
            qCDebug(lcGlobalIP) << e.message();
        }
        address = AskService();
    }
    if (!address)
        return;
    try {
        AppIni().WriteString(kSection, QStringLiteral("globalIP"), *address);
    } catch (const KvError& e) {
        qCDebug(lcGlobalIP) << e.message();
    }
}

void ClearGlobalIPStop()
{
    g_stop.store(false);
}

void SetGlobalIPStop()
{
    g_stop.store(true);
    std::lock_guard lock(g_threadMutex);
    if (g_thread && !g_thread->wait(QDeadlineTimer(kStopWaitMs)))
        (void)g_thread.release(); // a request that ignores the abort: the process exit ends it
    g_thread.reset();
}

void SetGlobalIPHttpClient(std::shared_ptr<THttpClient> client)
{
    std::lock_guard lock(g_httpMutex);
    g_http = std::move(client);
}

bool WaitForGlobalIPLookup(int timeoutMs)
{
    std::lock_guard lock(g_threadMutex);
    return !g_thread || g_thread->wait(QDeadlineTimer(timeoutMs));
}
