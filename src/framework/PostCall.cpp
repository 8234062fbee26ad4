/*
 * TPostOrder is one global mutex in thread-sanitizer builds: each instance holds it for its
 * lifetime, and Arrived takes it briefly. Other builds compile it to nothing.
 */
#include "framework/PostCall.h"

#if defined(__SANITIZE_THREAD__)
#include <mutex>

namespace {
std::mutex g_postOrder; // a leaf lock: see TPostOrder
}

TPostOrder::TPostOrder()
{
    g_postOrder.lock();
}

TPostOrder::~TPostOrder()
{
    g_postOrder.unlock();
}

void TPostOrder::Arrived()
{
    // Taking and releasing the lock lets the sanitizer see the poster's unlock happen before this
    // point.
    const std::lock_guard lock(g_postOrder);
}

#else

TPostOrder::TPostOrder() = default;
TPostOrder::~TPostOrder() = default;

void TPostOrder::Arrived() {}

#endif
