#pragma once

#include <QString>
#include <sys/types.h>

// Another process that holds a device the way the port object does (exclusive flock) until the
// holder is destroyed. Make it before the test opens ports: the child shares the descriptors the
// parent has open at the fork, and with them their locks.
class TDeviceHolder
{
public:
    explicit TDeviceHolder(const QString& path);
    ~TDeviceHolder();
    TDeviceHolder(const TDeviceHolder&) = delete;
    TDeviceHolder& operator=(const TDeviceHolder&) = delete;

    bool Held() const { return fHeld; }

private:
    pid_t fPid = -1;
    int fRelease[2] = {-1, -1};
    bool fHeld = false;
};
