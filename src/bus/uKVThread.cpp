/*
 * Base of the worker threads. Start runs ThreadInit on the caller and then the loop Execute.
 * Destroy sends a deactivation request, sets the end flag, joins and calls ThreadDone; it must run
 * before the destructor. Each Turn of the loop acknowledges a change of ActiveReq through
 * ActiveChanged and, while active, reads at most one bus record and calls Process. Control threads
 * and the loop meet on fWakeMutex and fWake, which end both the SetActive handshake wait and the
 * loop's sleeps.
 */
#include "bus/uKVThread.h"

#include "bus/uKVMessages.h"
#include "framework/Clock.h"
#include "framework/KvError.h"

#include <QCoreApplication>
#include <QThread>
#include <QtDebug>
#include <cstdlib>
#include <cxxabi.h>
#include <pthread.h>
#include <time.h>
#include <typeinfo>

namespace {

// The class name without namespaces, as "T2907V4monitor".
QString Demangle(const char* mangled)
{
    // The name is cut after the last "::" before any '<', so "a::B<c::D>" gives "B<c::D>"; when
    // demangling fails the raw name is used.
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    const qsizetype templateStart = name.indexOf('<');
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"), templateStart < 0 ? -1 : templateStart);
    return scope < 0 ? name : name.mid(scope + 2);
}

bool OnApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

TKVThread::TKVThread(int32_t aModuleID) : ModuleID(aModuleID)
{
    // SetMsgID(0) makes the filter a one-character string, so the queue takes only records with
    // module id 0 until SetMsgID is called again.
    msghan = NewMsgBuffer(QString());
    SetMsgID(QChar(0));
}

TKVThread::~TKVThread()
{
    // Ending the loop here would let it call into a subclass that is already gone.
    if (fThread.joinable())
        qFatal("TKVThread released while its loop runs: release it with Destroy() first");
    FreeMsgBuffer(msghan);
}

void TKVThread::Start()
{
    // A second Start does nothing, and so does a Start after Destroy, since fStarted stays set.
    if (fStarted)
        return;
    fStarted = true;
    ThreadInit();
    fThread = std::thread([this] { Execute(); });
}

void TKVThread::Destroy()
{
    if (fDestroyed)
        return;
    fDestroyed = true;
    // A thread that never started has no loop to join, so ThreadDone is skipped too.
    if (!fStarted)
        return;
    try {
        SetActive(false);
    } catch (const KvError& e) {
        // The loop is stuck in Process; it is still ended below, once Process returns.
        log(e.message(), kMsgError, clRed);
    }
    Terminate();
    WaitFor();
    ThreadDone();
}

void TKVThread::SetActive(bool Value)
{
    ActiveReq = Value;
    Wake();
    const qint64 start = Clock::tickMs();
    // On the application thread, events are processed every 10 ms while waiting for the loop's
    // answer.
    const bool pumpEvents = OnApplicationThread();
    for (;;) {
        {
            std::unique_lock guard(fWakeMutex);
            fWake.wait_for(guard, std::chrono::milliseconds(10),
                           [this] { return ActiveAck.load() == ActiveReq.load(); });
        }
        if (pumpEvents) {
            try {
                QCoreApplication::processEvents();
            } catch (const std::exception& e) {
                qWarning() << "Error while waiting for" << ClassName() << ":" << e.what();
            }
        }
        if (ActiveAck.load() == ActiveReq.load())
            return;
        // The wait ends once fHandshakeLimitMs has passed without ActiveAck matching ActiveReq.
        if (Clock::tickMs() - start > fHandshakeLimitMs.load())
            break;
    }
    if (Value)
        RaiseError(QStringLiteral("Thread wordt niet aktief "));
    RaiseError(QStringLiteral("Thread wordt niet inaktief ") + ClassName());
}

void TKVThread::SetMsgID(QChar Value)
{
    FMsgID = Value.unicode();
    SetMsgFilter(msghan, QString(Value));
}

void TKVThread::log(const QString& s, int32_t fCode, uint32_t fColor) const
{
    PostMsg(MsgID(), fCode, s, fColor);
}

double TKVThread::getLoad()
{
    if (!fThread.joinable())
        return -1;
    clockid_t cpuClock;
    timespec cpuTime{};
    if (pthread_getcpuclockid(fThread.native_handle(), &cpuClock) != 0 ||
        clock_gettime(cpuClock, &cpuTime) != 0)
        return -1;
    // Example: 50 ms of thread CPU time over 1000 ms of wall time gives a load of 5.0.
    const int64_t cpu = static_cast<int64_t>(cpuTime.tv_sec) * 1000 + cpuTime.tv_nsec / 1000000;
    const int64_t previousCpu = ThrdTime;
    ThrdTime = cpu;
    const int64_t now = Clock::tickMs();
    const int64_t previousNow = SysTime;
    SysTime = now;
    // Two calls within the same millisecond would divide by zero, so they report 0.
    if (now - previousNow <= 0)
        return 0;
    return 100.0 * static_cast<double>(cpu - previousCpu) / static_cast<double>(now - previousNow);
}

QString TKVThread::ClassName() const
{
    return Demangle(typeid(*this).name());
}

void TKVThread::WakeUp()
{
    fWakeUp = true;
    Wake();
}

void TKVThread::Terminate()
{
    fTerminated = true;
    Wake();
}

void TKVThread::WaitFor()
{
    // A thread cannot join itself, so the join is skipped when the loop thread calls this.
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
        fThread.join();
}

void TKVThread::Execute()
{
    log(ClassName() + QStringLiteral(" is gestart"), kMsgInfo, static_cast<uint32_t>(ModuleID));
    while (!Terminated()) {
        try {
            Turn();
        } catch (const KvError& e) {
            log(QStringLiteral("Fout in Thread ") + ClassName() + QStringLiteral(": ") + e.message() +
                    QStringLiteral("\r\n"),
                kMsgError, clRed);
        } catch (const std::exception& e) {
            log(QStringLiteral("Fout in Thread ") + ClassName() + QStringLiteral(": ") +
                    QString::fromUtf8(e.what()) + QStringLiteral("\r\n"),
                kMsgError, clRed);
        }
    }
    // Acknowledging inactivity on the way out lets a waiting SetActive(false) see the match.
    ActiveAck = false;
    Wake();
}

// One turn of the loop. A turn that raises does not sleep.
void TKVThread::Turn()
{
    // The request is read once so a turn acts on one value even if ActiveReq changes meanwhile.
    const bool requested = ActiveReq.load();
    if (requested != ActiveAck.load()) {
        if (requested)
            log(QStringLiteral("Aktief"), kMsgInfo, static_cast<uint32_t>(ModuleID));
        // ActiveChanged runs on the loop thread before the acknowledgement, so SetActive returns
        // only after it has finished.
        ActiveChanged(requested);
        if (!requested)
            log(QStringLiteral("Niet aktief"), kMsgInfo, static_cast<uint32_t>(ModuleID));
        ActiveAck = requested;
        Wake();
    }
    if (requested) {
        bool Pause = true;
        if (!Terminated() && ActiveReq.load()) {
            TKVMessageRec mr;
            if (ReadMsg(msghan, mr))
                ExecMsg(mr);
            Process(Pause);
        }
        // Process clears Pause to ask for the next turn after 1 ms instead of PauseMs.
        SleepMs(Pause ? PauseMs() : 1);
    } else {
        SleepMs(100);
    }
}

// Sleeps, but wakes at once for termination, a new activity request or WakeUp.
void TKVThread::SleepMs(int ms)
{
    Clock::noteRest();
    std::unique_lock guard(fWakeMutex);
    fWake.wait_for(guard, std::chrono::milliseconds(ms), [this] {
        // The exchange consumes a WakeUp, so one call shortens just one sleep.
        return Terminated() || ActiveReq.load() != ActiveAck.load() || fWakeUp.exchange(false);
    });
}

// Passing through the mutex orders the state change before a waiter's predicate check, so a
// waiter about to block cannot miss the notification.
void TKVThread::Wake()
{
    {
        std::lock_guard guard(fWakeMutex);
    }
    fWake.notify_all();
}
