// Waiting on the window thread: the work runs on a thread of its own and its result or error comes
// back as from a direct call; meanwhile queued calls run, the program's timer ticks and input are
// held back, and closing the watched window ends the wait.
#include "framework/KvError.h"
#include "framework/PostCall.h"
#include "framework/WindowWait.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs f on the application's thread, queued, and blocks the calling worker until it has run
// (bounded): the waiting thread's loop must be taking queued calls for this to return true.
bool RunOnWindowThread(const std::function<void()>& f)
{
    auto state = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto ran = std::make_shared<bool>(false);
    PostCall(QCoreApplication::instance(), [f, state, ran] {
        f();
        std::lock_guard lock(state->first);
        *ran = true;
        state->second.notify_all();
    });
    std::unique_lock lock(state->first);
    return state->second.wait_for(lock, 10s, [&] { return *ran; });
}

// Runs the program's loop: 0 when the quit a wait queued ends it, 7 when nothing does within the
// bound.
int ProgramLoopCode()
{
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    bound.start(10000);
    return QCoreApplication::exec();
}

// Counts the events it receives of the given type.
class TEventCounter : public QObject
{
public:
    explicit TEventCounter(QEvent::Type type) : m_type(type) {}
    int count = 0;

protected:
    bool event(QEvent* e) override
    {
        count += e->type() == m_type ? 1 : 0;
        return QObject::event(e);
    }

private:
    QEvent::Type m_type;
};

TEST(WindowWait, GivesTheWorksResultAndRaisesItsError)
{
    int result = 0;
    std::thread::id ranOn;
    WindowWait::RunWhileWaiting([&](const std::atomic<bool>&) {
        ranOn = std::this_thread::get_id();
        result = 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(WindowThreadBusy());

    try {
        WindowWait::RunWhileWaiting(
            [](const std::atomic<bool>&) { RaiseError(QStringLiteral("Connection refused")); });
        ADD_FAILURE() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Connection refused"));
    }
    EXPECT_FALSE(WindowThreadBusy());
}

// While waiting, queued calls run; a QTimer's tick and input are not delivered. Outside a wait the
// same events are.
TEST(WindowWait, RunsQueuedCallsAndHoldsBackTimersAndInput)
{
    QTimer timer;
    timer.start(60000); // a timer id for its tick; the interval never runs out in this test
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    TEventCounter input(QEvent::KeyPress);
    const auto deliver = [&] {
        QTimerEvent tick(timer.timerId());
        QCoreApplication::sendEvent(&timer, &tick);
        QEvent key(QEvent::KeyPress);
        QCoreApplication::sendEvent(&input, &key);
    };

    bool busyInside = false;
    bool queuedRan = false;
    WindowWait::RunWhileWaiting([&](const std::atomic<bool>&) {
        queuedRan = RunOnWindowThread([&] {
            busyInside = WindowThreadBusy();
            deliver();
        });
    });
    EXPECT_TRUE(queuedRan);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(input.count, 0);

    deliver();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(input.count, 1);
}

// Closing the watched window raises the abandon flag; work that returns within the grace period
// ends the wait normally, and the program is asked to quit once the wait is over.
TEST(WindowWait, ClosingTheWatchedWindowEndsTheWait)
{
    QObject window;
    WindowWait::EndWaitsOnClose(&window);
    bool abandoned = false;
    WindowWait::RunWhileWaiting([&](const std::atomic<bool>& abandon) {
        RunOnWindowThread([&] {
            QEvent close(QEvent::Close);
            QCoreApplication::sendEvent(&window, &close);
        });
        abandoned = WaitUntil([&] { return abandon.load(); });
    });
    EXPECT_TRUE(abandoned);

    // The program is asked to quit once the wait is over, also when its loop starts only later.
    EXPECT_EQ(ProgramLoopCode(), 0);
}

// Work that goes on after the grace period is left to end on its own; the wait raises
// "Request abandoned".
TEST(WindowWait, WorkThatIgnoresTheCloseIsLeftBehind)
{
    QObject window;
    WindowWait::EndWaitsOnClose(&window);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    try {
        WindowWait::RunWhileWaiting([&window, release, ended](const std::atomic<bool>&) {
            RunOnWindowThread([&window] {
                QEvent close(QEvent::Close);
                QCoreApplication::sendEvent(&window, &close);
            });
            WaitUntil([&] { return release->load(); }, 30000);
            *ended = true;
        });
        ADD_FAILURE() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Request abandoned"));
    }
    *release = true;
    EXPECT_TRUE(WaitUntil([&] { return ended->load(); }));
    EXPECT_EQ(ProgramLoopCode(), 0);
}

// Called on another thread, the work simply runs there.
TEST(WindowWait, OnAnotherThreadTheWorkRunsInPlace)
{
    std::thread::id caller;
    std::thread::id ranOn;
    bool busy = true;
    std::thread other([&] {
        caller = std::this_thread::get_id();
        WindowWait::RunWhileWaiting([&](const std::atomic<bool>&) {
            ranOn = std::this_thread::get_id();
            busy = WindowThreadBusy();
        });
    });
    other.join();
    EXPECT_EQ(ranOn, caller);
    EXPECT_FALSE(busy);
}

} // namespace
