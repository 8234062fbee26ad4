#pragma once

#include "SimLine.h"
#include "SimOptions.h"
#include "SimSide.h"

#include <QElapsedTimer>
#include <memory>

// Which way the simulated device talks. Only the text side exists so far; the bootloader's framed
// link is added as another mode with its own side.
enum class TSimMode
{
    Text,
};

// The simulated KV2907-V4 on the master end of its pseudo-terminal: one line, paced in one place,
// and the side of the current mode that speaks on it.
class TSimDevice
{
public:
    TSimDevice(int fd, const TSimOptions& options, QByteArray keysKey, QByteArray playBytes);

    void Start();
    void Readable(); // the host wrote something
    void Tick();     // every few milliseconds

    TSimMode Mode() const { return m_mode; }
    const TSimLine& Line() const { return m_line; }
    quint64 RecordsSent() const { return m_recordsSent; }

private:
    qint64 NowMs() const { return m_clock.elapsed(); }

    QElapsedTimer m_clock;
    TSimLine m_line;
    TSimMode m_mode = TSimMode::Text;
    std::unique_ptr<TSimSide> m_side;
    quint64 m_recordsSent = 0;
};
