#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair: the code under test opens the device end by its path, the test plays the
// device on the other end (non-blocking). The test keeps a device-end descriptor open too, so the
// terminal lives on between the opens of the code under test.
class TPty
{
public:
    TPty();
    ~TPty();
    TPty(const TPty&) = delete;
    TPty& operator=(const TPty&) = delete;

    bool Ok() const { return fMaster >= 0 && !fPath.isEmpty(); }
    const QString& Path() const { return fPath; }
    int Master() const { return fMaster; }
    int Slave() const { return fSlave; }

    // The device goes away (an adapter pulled out).
    void CloseMaster();

    // Writes all of data as the device; false when it does not fit within timeoutMs.
    bool Send(const QByteArray& data, int timeoutMs = 5000) const;

    // What the code under test wrote, collected until n bytes came or timeoutMs passed. Writes
    // through the port object have reached the terminal when they return, so a short time-out
    // shows that nothing was written.
    QByteArray Receive(qsizetype n, int timeoutMs = 5000) const;

private:
    int fMaster = -1;
    int fSlave = -1;
    QString fPath;
};
