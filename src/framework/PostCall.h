#pragma once

#include <QMetaObject>
#include <QObject>
#include <utility>

// Hands a call to the thread a receiver lives on: it runs there from the event loop, later, and
// is dropped when the receiver is destroyed first. Every call a worker thread posts goes through
// here.
//
// Qt's event queue orders the post before the run with a lock inside the Qt library, which the
// thread sanitizer cannot see; it then takes the call's own data, built on the worker, for a race
// with its run. In a thread-sanitizer build TPostOrder adds a lock it can see: held while the call
// is queued, taken once more before the call runs. It is a leaf lock (nothing else of ours is taken
// while it is held); other builds compile it away.
class TPostOrder
{
public:
    TPostOrder();
    ~TPostOrder();
    TPostOrder(const TPostOrder&) = delete;
    TPostOrder& operator=(const TPostOrder&) = delete;

    // On the receiving thread, before the posted call touches its data.
    static void Arrived();
};

template <class Call>
void PostCall(QObject* receiver, Call call)
{
    const TPostOrder order;
    QMetaObject::invokeMethod(
        receiver,
        [call = std::move(call)]() mutable {
            TPostOrder::Arrived();
            call();
        },
        Qt::QueuedConnection);
}
