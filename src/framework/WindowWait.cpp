#include "framework/WindowWait.h"

#include "framework/KvError.h"
#include "framework/PostCall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_waitDepth{0};

// One wait, shared by the waiting thread and the worker (which may outlive the wait after an
// abandon). mutex (owned here) guards loop, done and error; it is never held while work runs.
// closing belongs to the application's thread.
struct TWaitState
{
    std::atomic<bool> abandon{false};
    std::mutex mutex;
    std::condition_variable finished;
    QEventLoop* loop = nullptr;
    bool done = false;
    std::exception_ptr error;
    bool closing = false;
};

// The waits in progress, innermost last; only the application's thread touches the list.
std::vector<TWaitState*> g_waits;

// Ends the waits in progress when the watched window closes.
class TCloseWatch : public QObject
{
public:
    explicit TCloseWatch(QObject* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && watched == parent()) {
            for (TWaitState* state : g_waits) {
                state->closing = true;
                std::lock_guard lock(state->mutex);
                if (state->loop)
                    state->loop->quit();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Asks the program to quit until its loop has taken the request. QCoreApplication::quit does
// nothing outside the program's loop: before that loop starts (a close during start-up), or when a
// local loop or processEvents runs the queued request first. So the request is made at once and
// again every kQuitRetryMs until the program's loop ends (aboutToQuit). One at a time; it belongs
// to the application's thread.
class TQuitRequest : public QObject
{
public:
    static constexpr int kQuitRetryMs = 100;

    static void Make(QCoreApplication* app)
    {
        if (!s_current)
            s_current = new TQuitRequest(app);
    }

private:
    explicit TQuitRequest(QCoreApplication* app) : QObject(app)
    {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            m_retry.stop();
            s_current = nullptr; // a later request (another loop of a test program) starts anew
            deleteLater();
        });
        connect(&m_retry, &QTimer::timeout, app, &QCoreApplication::quit);
        m_retry.start(kQuitRetryMs);
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    }

    QTimer m_retry;
    static inline QPointer<TQuitRequest> s_current;
};

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

// Holds back the ticks of the application thread's QTimer objects and drops its input while a
// wait runs. Qt's own timers (text cursor, window updates, animations) go on.
class THoldBack : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched)) || IsUserInput(event->type()))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

void RunWork(const std::shared_ptr<TWaitState>& state, const WindowWait::TWork& work)
{
    std::exception_ptr error;
    try {
        work(state->abandon);
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard lock(state->mutex);
    state->done = true;
    state->error = error;
    if (QEventLoop* loop = state->loop)
        PostCall(loop, [loop] { loop->quit(); });
    state->finished.notify_all();
}

} // namespace

void WindowWait::EndWaitsOnClose(QObject* window)
{
    if (window)
        new TCloseWatch(window);
}

bool WindowThreadBusy()
{
    return g_waitDepth.load() > 0;
}

void WindowWait::RunWhileWaiting(const TWork& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        const std::atomic<bool> never{false};
        work(never);
        return;
    }

    auto state = std::make_shared<TWaitState>();
    g_waits.push_back(state.get());
    QEventLoop loop;
    THoldBack holdBack;
    if (g_waitDepth.fetch_add(1) == 0)
        app->installEventFilter(&holdBack);
    {
        std::lock_guard lock(state->mutex);
        state->loop = &loop;
    }
    std::thread worker(RunWork, state, work);
    bool done = false;
    {
        std::lock_guard lock(state->mutex);
        done = state->done;
    }
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    std::unique_lock lock(state->mutex);
    state->loop = nullptr;
    if (!state->done) {
        // The loop was ended from outside: the program is closing.
        state->abandon = true;
        state->finished.wait_for(lock, std::chrono::milliseconds(kAbandonGraceMs),
                                 [&] { return state->done; });
    }
    const bool finished = state->done;
    const std::exception_ptr error = state->error;
    lock.unlock();
    if (finished)
        worker.join();
    else
        worker.detach(); // it owns what it uses (state, work) and ends on its own
    if (g_waitDepth.fetch_sub(1) == 1)
        app->removeEventFilter(&holdBack);
    g_waits.erase(std::find(g_waits.begin(), g_waits.end(), state.get()));
    if (state->closing)
        TQuitRequest::Make(app); // reaches the program's loop, also one that has yet to start
    if (!finished)
        RaiseError(QStringLiteral("Request abandoned"));
    if (error)
        std::rethrow_exception(error);
}
