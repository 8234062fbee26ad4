#pragma once

#include "SimBootSide.h"
#include "SimLine.h"
#include "SimOptions.h"
#include "SimSide.h"
#include "SimTextSide.h"

#include <QElapsedTimer>
#include <functional>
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
// and the side of the current mode that speaks on it. The device powers up when a host has the
// line open, kPowerUpMs after it opened it, so the host's flush on opening cannot swallow the
// first output; from then on it runs whether or not anyone listens.
class TSimDevice
{
public:
    static constexpr qint64 kPowerUpMs = 200;

    TSimDevice(int fd, const TSimOptions& options, QByteArray keysKey, QByteArray playBytes,
               QByteArray linkKey);

    // Whether a host has the line open; without it the device powers up at Start.
    void SetHostOpen(std::function<bool()> hostOpen) { m_hostOpen = std::move(hostOpen); }
    void Start();    // once powered up: in the bootloader with --boot, else in the application
    void Finish();   // at exit: the bootloader writes its flash image
    void Readable(); // the host wrote something
    void Tick();     // every few milliseconds

    TSimMode Mode() const { return m_mode; }
    const TSimLine& Line() const { return m_line; }
    quint64 RecordsSent() const { return m_recordsSent; }

private:
    qint64 NowMs() const { return m_clock.elapsed(); }
    void PowerUp();
    void Enter(TSimMode mode);

    QElapsedTimer m_clock;
    std::function<bool()> m_hostOpen;
    qint64 m_hostSeenMs = -1;
    bool m_armed = false;   // Start was called
    bool m_started = false; // powered up
    TSimLine m_line;
    TSimMode m_mode = TSimMode::Text;
    std::unique_ptr<TSimTextSide> m_text;
    std::unique_ptr<TSimBootSide> m_boot;
    TSimSide* m_side = nullptr; // the side of the current mode
    bool m_startInBoot = false;
    quint64 m_recordsSent = 0;
};
