#pragma once

#include "SimBootSide.h"
#include "SimLine.h"
#include "SimOptions.h"
#include "SimSide.h"
#include "SimTextSide.h"

#include <QElapsedTimer>
#include <memory>

// Which way the simulated device talks: its application's text side, or its bootloader's framed
// link. A restart ("|Res|") enters the bootloader; the bootloader runs the application when the
// host does not take the link up, or lets it go.
enum class TSimMode
{
    Text,
    Boot,
};

// The simulated KV2907-V4 on the master end of its pseudo-terminal: one line, paced in one place,
// and the side of the current mode that speaks on it.
class TSimDevice
{
public:
    TSimDevice(int fd, const TSimOptions& options, QByteArray keysKey, QByteArray playBytes,
               QByteArray linkKey);

    void Start();    // in the bootloader with --boot, else in the application
    void Finish();   // at exit: the bootloader writes its flash image
    void Readable(); // the host wrote something
    void Tick();     // every few milliseconds

    TSimMode Mode() const { return m_mode; }
    const TSimLine& Line() const { return m_line; }
    quint64 RecordsSent() const { return m_recordsSent; }

private:
    qint64 NowMs() const { return m_clock.elapsed(); }
    void Enter(TSimMode mode);

    QElapsedTimer m_clock;
    TSimLine m_line;
    TSimMode m_mode = TSimMode::Text;
    std::unique_ptr<TSimTextSide> m_text;
    std::unique_ptr<TSimBootSide> m_boot;
    TSimSide* m_side = nullptr; // the side of the current mode
    bool m_startInBoot = false;
    quint64 m_recordsSent = 0;
};
