#pragma once

#include <QString>

// The pseudo-terminal pair of the simulated device. The device speaks on the master end; the
// host opens the slave end (DevicePath) as its serial port. The simulator keeps the slave open
// itself, in raw mode, so the line never hangs up while the host closes and reopens it.
class TSimPty
{
public:
    TSimPty(); // raises KvError when the system has no pseudo-terminal for us
    ~TSimPty();
    TSimPty(const TSimPty&) = delete;
    TSimPty& operator=(const TSimPty&) = delete;

    int MasterFd() const { return m_master; } // non-blocking
    const QString& DevicePath() const { return m_devicePath; }

    // Makes a symbolic link at path to the device end (an old link there is replaced; any other
    // file is left alone and reported); removed again on destruction.
    void MakeLink(const QString& path);

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_devicePath;
    QString m_link;
};
