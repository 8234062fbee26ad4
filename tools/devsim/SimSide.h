#pragma once

#include <QByteArray>

// One way the simulated device talks on its line. The text side (channels, records, blobs, key
// block) is one; the bootloader's framed link is another, and the device switches between them.
class TSimSide
{
public:
    virtual ~TSimSide() = default;

    virtual void Start(qint64 nowMs) = 0;
    virtual void Input(const QByteArray& bytes, qint64 nowMs) = 0;
    virtual void Tick(qint64 nowMs) = 0;
    // A unit of this side's output has gone out on the line.
    virtual void UnitDone(const QString& report, bool record) = 0;
};
