#include "BusWatch.h"
#include "bus/uKVThread.h"
#include "framework/KvError.h"
#include "support/MockClock.h"
#include "support/TempProgram.h"
#include "support/Wait.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <time.h>

namespace {

constexpr uint32_t kModuleColour = 0x00ABCDEF;

enum class FailIn
{
    Nothing,
    Process,
    ExecMsg,
    ActiveChanged
};

class TTestWorker : public TKVThread
{
public:
    TTestWorker() : TKVThread(kModuleColour) { SetMsgID(QLatin1Char('B')); }

    std::atomic<int> processCalls{0};
    std::atomic<bool> holdProcess{false};        // Process waits while set
    std::atomic<int> burnCpuMs{0};               // Process spins this long on its own CPU clock, once
    std::atomic<int> activeChangedMs{0};         // ActiveChanged takes this long
    std::atomic<FailIn> failIn{FailIn::Nothing}; // where a turn raises
    std::atomic<bool> done{false};
    std::atomic<bool> wakeSelf{false};             // Process asks for the next turn at once
    std::atomic<int> pauseMs{TKVThread::kPauseMs}; // rest after a turn that left Pause set

    std::mutex seenLock;
    QStringList execMsgs;

protected:
    void Process(bool& Pause) override
    {
        ++processCalls;
        while (holdProcess)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (const int ms = burnCpuMs.exchange(0))
            BurnCpu(ms);
        if (failIn == FailIn::Process)
            RaiseError(QStringLiteral("boom"));
        Pause = true;
        if (wakeSelf)
            WakeUp(); // as input arriving from another thread would
    }
    void ExecMsg(const TKVMessageRec& mr) override
    {
        if (failIn == FailIn::ExecMsg)
            RaiseError(QStringLiteral("boom"));
        std::lock_guard guard(seenLock);
        execMsgs << mr.Msg;
    }
    void ActiveChanged(bool) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(activeChangedMs.load()));
        if (failIn == FailIn::ActiveChanged)
            RaiseError(QStringLiteral("boom"));
    }
    void ThreadDone() override { done = true; }
    int PauseMs() const override { return pauseMs; }

private:
    static int64_t CpuMs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    static void BurnCpu(int ms)
    {
        const int64_t until = CpuMs() + ms;
        volatile uint64_t sink = 0;
        while (CpuMs() < until)
            sink = sink + 1;
    }
};

class WorkerThread : public ::testing::Test
{
protected:
    void TearDown() override
    {
        worker.reset();
        FreeMsgBuffers();
    }

    TKVThreadPtr<TTestWorker> Start()
    {
        auto w = MakeKVThread<TTestWorker>();
        w->SetHandshakeLimitMs(300);
        return w;
    }

    TempProgram program;
    TBusWatch bus;
    TKVThreadPtr<TTestWorker> worker;
};

QString ErrorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const KvError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST_F(WorkerThread, StartsInactiveAndSwitchesWithStatusLines)
{
    MockClock clock; // counts the loop's rests
    worker = Start();
    ASSERT_TRUE(bus.WaitForText(QStringLiteral("TTestWorker is gestart")));
    const TKVMessageRec first = bus.Records().front();
    EXPECT_EQ(first.Msg, QStringLiteral("TTestWorker is gestart"));
    EXPECT_EQ(first.ModID, QLatin1Char('B'));
    EXPECT_EQ(first.Code, kMsgInfo);
    EXPECT_EQ(first.Color, kModuleColour);
    EXPECT_FALSE(worker->Active());

    const int idle = clock.Rests();
    ASSERT_TRUE(WaitUntil([&] { return clock.Rests() >= idle + 2; })); // a whole idle turn
    EXPECT_EQ(worker->processCalls, 0);

    worker->SetActive(true);
    EXPECT_TRUE(worker->Active());
    EXPECT_TRUE(WaitUntil([&] { return worker->processCalls > 0; }));
    worker->SetActive(false);
    EXPECT_FALSE(worker->Active());
    const int calls = worker->processCalls;
    const int off = clock.Rests();
    ASSERT_TRUE(WaitUntil([&] { return clock.Rests() >= off + 2; }));
    EXPECT_EQ(worker->processCalls, calls);

    QStringList lines;
    for (const TKVMessageRec& r : bus.Drain())
        lines << r.Msg;
    EXPECT_EQ(lines, QStringList({QStringLiteral("TTestWorker is gestart"), QStringLiteral("Aktief"),
                                  QStringLiteral("Niet aktief")}));
    EXPECT_EQ(bus.Records()[1].Color, kModuleColour);
    worker.reset(); // before the clock goes
}

// The application thread keeps handling its events while it waits for the worker.
TEST_F(WorkerThread, HandshakeKeepsTheEventLoopGoing)
{
    worker = Start();
    worker->activeChangedMs = 150;
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    worker->SetActive(true);
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(worker->Active());
}

TEST_F(WorkerThread, HandshakeTimesOut)
{
    worker = Start();
    worker->holdProcess = true;
    worker->SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return worker->processCalls > 0; }));
    EXPECT_EQ(ErrorText([&] { worker->SetActive(false); }),
              QStringLiteral("Thread wordt niet inaktief TTestWorker"));
    EXPECT_FALSE(worker->ActiveReq); // the request stays
    worker->holdProcess = false;
    EXPECT_TRUE(WaitUntil([&] { return !worker->Active(); }));

    worker->Terminate();
    worker->WaitFor();
    EXPECT_EQ(ErrorText([&] { worker->SetActive(true); }), QStringLiteral("Thread wordt niet aktief "));
}

class WorkerErrors : public WorkerThread, public ::testing::WithParamInterface<FailIn>
{
};

// An error in a turn becomes one red line per turn, and the loop goes on.
TEST_P(WorkerErrors, BecomeRedLinesAndTheLoopGoesOn)
{
    worker = Start();
    worker->failIn = GetParam();
    worker->ActiveReq = true; // not waiting: ActiveChanged may fail and never acknowledge
    for (int i = 0; i < 3; ++i)
        PostMsg(QLatin1Char('B'), kMsgInfo, QStringLiteral("for ExecMsg"), clBlack);
    const QString line = QStringLiteral("Fout in Thread TTestWorker: boom\r\n");
    ASSERT_TRUE(bus.WaitUntil([&](const auto& records) { return TBusWatch::Count(records, line) >= 3; }));
    for (const TKVMessageRec& r : bus.Records())
        if (r.Msg == line) {
            EXPECT_EQ(r.Code, kMsgError);
            EXPECT_EQ(r.Color, clRed);
            EXPECT_EQ(r.ModID, QLatin1Char('B'));
        }

    worker->failIn = FailIn::Nothing;
    worker->SetActive(false);
    EXPECT_FALSE(worker->Active());
}

INSTANTIATE_TEST_SUITE_P(Sources, WorkerErrors,
                         ::testing::Values(FailIn::Process, FailIn::ExecMsg, FailIn::ActiveChanged));

TEST_F(WorkerThread, OnlyRecordsOfItsModuleReachExecMsg)
{
    worker = Start();
    worker->SetActive(true);
    PostMsg(QLatin1Char('A'), kMsgInfo, QStringLiteral("for the windows"), clBlack);
    PostMsg(QLatin1Char('B'), kMsgInfo, QStringLiteral("for the worker"), clBlack);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard guard(worker->seenLock);
        return worker->execMsgs.contains(QStringLiteral("for the worker"));
    }));
    worker->SetActive(false);
    std::lock_guard guard(worker->seenLock);
    // Published before the worker's record, so it would have come first.
    EXPECT_FALSE(worker->execMsgs.contains(QStringLiteral("for the windows")));
}

// Each turn pauses unless woken. With a pause of a minute, 40 turns within the bounded wait can
// only come from the wake-ups, however slow the machine otherwise is.
TEST_F(WorkerThread, WakeUpCutsThePauseShort)
{
    constexpr int kTurns = 40;
    worker = Start();
    worker->pauseMs = 60000; // without the wake-ups the turns could not happen within the wait
    worker->wakeSelf = true;
    worker->SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return worker->processCalls >= kTurns; }, 10000));
    worker->SetActive(false);
}

TEST_F(WorkerThread, DestroyWhileActiveEndsCleanly)
{
    worker = Start();
    worker->SetActive(true);
    TTestWorker* raw = worker.get();
    raw->Destroy();
    EXPECT_TRUE(raw->done);
    EXPECT_FALSE(raw->Active());
    EXPECT_TRUE(TBusWatch::Count(bus.Drain(), QStringLiteral("Niet aktief")) == 1);
}

TEST_F(WorkerThread, LoadComesFromTheThreadsOwnCpuClock)
{
    MockClock clock; // stands still unless moved
    worker = Start();
    EXPECT_GE(worker->getLoad(), 0.0);
    EXPECT_EQ(worker->getLoad(), 0.0); // same millisecond

    worker->burnCpuMs = 60;
    worker->SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return worker->burnCpuMs == 0 && worker->processCalls > 1; }));
    clock.Advance(100);
    EXPECT_GE(worker->getLoad(), 60.0);
    worker.reset(); // before the clock goes
}

TEST(WorkerThreadLoad, UnstartedThreadHasNoLoad)
{
    TempProgram program;
    TTestWorker w;
    EXPECT_EQ(w.getLoad(), -1.0);
    FreeMsgBuffers();
}
