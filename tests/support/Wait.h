#pragma once

#include <functional>

// Polls condition until it holds or timeoutMs has passed, letting the calling thread's events run
// in between (queued signals, sockets, timers); true when it held. Every wait in a test is bounded
// this way: a test never sleeps for a guessed time to let something happen.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
