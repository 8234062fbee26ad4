/*
 * Keeps two process-wide atomic counters that CountKey and CountClick raise and the other
 * functions read or zero. Each stops at 255 without taking a lock.
 */
#include "framework/ActivityCounters.h"

#include <atomic>

namespace {

std::atomic<int> g_keyCount{0};
std::atomic<int> g_clickCount{0};

void CountUpTo255(std::atomic<int>& counter)
{
    int value = counter.load();
    // On a failed exchange, value is reloaded and the raise is retried; at 255 the loop ends
    // without writing.
    while (value < 255 && !counter.compare_exchange_weak(value, value + 1)) {
    }
}

} // namespace

int KeyCount()
{
    return g_keyCount.load();
}

int ClickCount()
{
    return g_clickCount.load();
}

void CountKey()
{
    CountUpTo255(g_keyCount);
}

void CountClick()
{
    CountUpTo255(g_clickCount);
}

void ResetActivityCounters()
{
    g_keyCount.store(0);
    g_clickCount.store(0);
}
