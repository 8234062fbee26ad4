#pragma once

#include <QThread>
#include <functional>

// Polls condition every 5 ms until it holds or timeoutMs has passed; true when it held.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (condition())
            return true;
        QThread::msleep(5);
    }
    return condition();
}
