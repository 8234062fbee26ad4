#pragma once

#include <atomic>
#include <functional>

class QObject;

// Waiting for slow work on the window thread without freezing the windows.
//
// RunWhileWaiting(work) runs work on a thread of its own and returns when it has finished, exactly
// as if work had been called directly: its exception, if any, is raised again on the caller's
// thread. Meanwhile the calling (window) thread runs a local event loop that
//   - keeps painting and answering the window system and assistive technologies (paint, expose,
//     resize, close requests, accessibility queries, queued signals of workers, socket notices);
//   - takes no user input: input of the window system waits in its queue until the wait is over
//     (QEventLoop::ExcludeUserInputEvents); input events that reach the thread another way (posted
//     or synthetic ones) are dropped;
//   - runs no timer handler of the program: the ticks of every QTimer of the thread are held
//     back, so a repeating timer (the receive pump, the downloader's queue, the maintenance
//     timers) skips its ticks and a single-shot one fires one interval later. The program's
//     timer handlers therefore never run inside a request that one of them started. (Program
//     code uses QTimer objects for its timers; Qt's own timers, such as the text cursor's and
//     window updates, go on.)
// WindowThreadBusy() is true during the wait. Code that runs on other triggers (queued signals,
// socket notices) and would start work of the program checks it and comes back later.
//
// Closing the program during a wait: when something ends the thread's event loops
// (QCoreApplication::exit, which quitting the program runs) or the window given to
// EndWaitsOnClose (the main window) closes, the work's abandon flag is raised. A close also
// asks the program to quit once the wait is over, and again until the program's loop has taken
// the request, so the program ends even when its main window closed during start-up, before the
// program's event loop ran, and whatever local loop runs in between.
// The wait gives the work kAbandonGraceMs to return and then raises KvError "Request abandoned";
// work still running is left to end on its own thread. work must therefore own everything it
// touches (capture by value or shared pointer) and should poll abandon (the libcurl client takes
// it as its abort flag).
//
// Called on a thread other than the application's (a worker, the companion's own threads) or
// without an application object, work simply runs on the calling thread.
//
// Only the application's thread changes the busy state; it may be read from any thread.
namespace WindowWait {

inline constexpr int kAbandonGraceMs = 500;

using TWork = std::function<void(const std::atomic<bool>& abandon)>;

void RunWhileWaiting(const TWork& work);

// Closing window (the main window; an object of the application's thread) ends every wait in
// progress and then the program, as above. Lasts as long as window. The base window (TKVForm)
// calls it for the main window.
void EndWaitsOnClose(QObject* window);

} // namespace WindowWait

// True while the window thread waits in RunWhileWaiting.
bool WindowThreadBusy();
