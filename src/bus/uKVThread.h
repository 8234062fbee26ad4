#pragma once

#include "bus/KVMessageRec.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// Base of the program's worker threads: a polling loop that runs Process only while the owner
// has switched the worker on, a handshake by which the owner switches it and waits until the loop
// has taken the new state, a queue on the message bus for records under the worker's module id,
// `log` onto the bus, and the thread's own CPU load.
//
// Life cycle. C++ cannot call a subclass's overrides from the base's constructor or destructor,
// so the owner starts the worker once it is fully built and stops it before it is torn down:
// create it with MakeKVThread<T>(...) and keep the returned TKVThreadPtr<T>, which runs Start()
// after construction and Destroy() before deletion. (Or call Start/Destroy yourself.)
//
// Threads: ActiveReq is written by the owner only and ActiveAck by the loop only, so the
// handshake needs no lock (both are atomics). The bus queue is read by the loop only. `lock` is
// for subclasses; the base never takes it. fWakeMutex only pairs with fWake to cut sleeps short
// and is never held while calling out.
class TKVThread
{
public:
    static constexpr qint64 kHandshakeLimitMs = 15000;
    static constexpr int kPauseMs = 20;

    virtual ~TKVThread();
    TKVThread(const TKVThread&) = delete;
    TKVThread& operator=(const TKVThread&) = delete;

    // Starts the loop; ThreadInit runs first, on the caller's thread. Once only.
    void Start();
    // Switches the worker off (handshake), ends the loop, waits for it and runs ThreadDone.
    // Safe to call more than once; a handshake that times out is reported on the bus, and the
    // loop is still ended and waited for.
    void Destroy();

    // The activity state the loop has taken on.
    bool Active() const { return ActiveAck.load(); }
    // Requests a state and blocks until the loop has taken it. On the application's thread the
    // caller keeps processing events meanwhile. Raises KvError when the loop does not follow within
    // the handshake limit.
    void SetActive(bool Value);

    QChar MsgID() const { return QChar(FMsgID.load()); }
    // The worker publishes under Value, and its queue takes records of Value only.
    void SetMsgID(QChar Value);

    void log(const QString& s, int32_t fCode, uint32_t fColor) const;

    // Cuts the loop's current or next sleep short, so that the next turn runs at once (a worker
    // whose input has arrived). Any thread.
    void WakeUp();

    // CPU load of the thread since the previous call, in percent of one processor; -1 when the
    // system cannot report the thread's time.
    double getLoad();

    // The run-time class name of the worker, as status lines show it.
    QString ClassName() const;

    bool Terminated() const { return fTerminated.load(); }
    void Terminate();
    void WaitFor();

    // Tests shorten the 15 s handshake limit.
    void SetHandshakeLimitMs(qint64 ms) { fHandshakeLimitMs = ms; }

    std::recursive_mutex lock; // for subclasses; the base never takes it
    std::atomic<bool> ActiveReq{false};

protected:
    explicit TKVThread(int32_t aModuleID);

    virtual void ThreadInit() {}
    virtual void ThreadDone() {}
    virtual void Process(bool& Pause) = 0;
    // How long an active worker rests after a turn that left Pause set: the 20 ms cadence, or
    // longer for a worker that is woken (WakeUp) for everything it has to do in its present state.
    virtual int PauseMs() const { return kPauseMs; }
    virtual void ActiveChanged(bool /*Value*/) {}
    virtual void ExecMsg(const TKVMessageRec& /*mr*/) {}

    int32_t msghan = 0;
    int64_t ThrdTime = 0; // CPU milliseconds of the thread at the last getLoad
    int64_t SysTime = 0;  // tick count at the last getLoad
    int32_t ModuleID = 0; // colour of the status lines

private:
    void Execute();
    void Turn();
    void SleepMs(int ms);
    void Wake();

    std::atomic<char16_t> FMsgID{0};
    std::atomic<bool> ActiveAck{false};
    std::atomic<bool> fTerminated{false};
    std::atomic<bool> fWakeUp{false};
    std::atomic<qint64> fHandshakeLimitMs{kHandshakeLimitMs};
    std::thread fThread;
    bool fStarted = false;
    bool fDestroyed = false;
    std::mutex fWakeMutex;
    std::condition_variable fWake;
};

// Destroys a worker the way its life cycle needs: Destroy() first, then delete.
struct TKVThreadDeleter
{
    void operator()(TKVThread* thread) const
    {
        thread->Destroy();
        delete thread;
    }
};

template <typename T>
using TKVThreadPtr = std::unique_ptr<T, TKVThreadDeleter>;

// Builds a worker and starts it once construction, including the subclass's own, is complete.
template <typename T, typename... Args>
TKVThreadPtr<T> MakeKVThread(Args&&... args)
{
    TKVThreadPtr<T> thread(new T(std::forward<Args>(args)...));
    thread->Start();
    return thread;
}
