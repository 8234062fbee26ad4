#pragma once

#include <QString>

// The pseudo-terminal pair of the simulated device. The device speaks on the master end; the
// host opens the slave end (DevicePath) as its serial port. The device end starts in raw mode
// (the setting stays with the terminal between opens).
class TSimPty
{
public:
    TSimPty(); // raises KvError when the system has no pseudo-terminal for us
    ~TSimPty();
    TSimPty(const TSimPty&) = delete;
    TSimPty& operator=(const TSimPty&) = delete;

    int MasterFd() const { return m_master; } // non-blocking
    const QString& DevicePath() const { return m_devicePath; }

    // Whether a host has the device end open now.
    bool HostOpen() const;

    // Makes a symbolic link at path to the device end (an old link there is replaced; any other
    // file is left alone and reported); removed again on destruction.
    void MakeLink(const QString& path);

private:
    int m_master = -1;
    QString m_devicePath;
    QString m_link;
};
