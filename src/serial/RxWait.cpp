/*
 * Sets a flag under fLock on each receive notice; Arm clears it and Wait sleeps until it is set or
 * ms pass.
 */
#include "serial/RxWait.h"

#include "serial/uKVUartX.h"

#include <chrono>

TRxWait::TRxWait(TComport& port) : fPort(port)
{
    fPort.SetOnRxData([this] {
        {
            std::lock_guard guard(fLock);
            fNoticed = true;
        }
        fWake.notify_one();
    });
}

TRxWait::~TRxWait()
{
    // Drops the notice so the port stops calling into this object.
    fPort.SetOnRxData({});
}

void TRxWait::Arm()
{
    std::lock_guard guard(fLock);
    fNoticed = false;
}

void TRxWait::Wait(qint64 ms)
{
    std::unique_lock guard(fLock);
    fWake.wait_for(guard, std::chrono::milliseconds(ms), [this] { return fNoticed; });
}
