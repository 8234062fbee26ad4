/*
 * Owns the line and both sides, and switches between them. The text side's reboot enters Boot, and
 * the bootloader's startApp enters Text. Enter swaps m_side and calls its Start. PowerUp waits for
 * Start and, when a host-open check is set, for the host to have held the line open for
 * kPowerUpMs.
 */
#include "SimDevice.h"

TSimDevice::TSimDevice(int fd, const TSimOptions& options, QByteArray keysKey, QByteArray playBytes,
                       QByteArray linkKey)
    : m_line(fd, options.baud,
             [this](const QString& report, bool record) {
                 // Counts records and forwards each finished unit to the current side.
                 if (record)
                     ++m_recordsSent;
                 if (m_side)
                     m_side->UnitDone(report, record);
             }),
      m_text(std::make_unique<TSimTextSide>(m_line, options, std::move(keysKey), std::move(playBytes))),
      m_boot(std::make_unique<TSimBootSide>(m_line, options.boot, options.hwid, std::move(linkKey),
                                            [this] { Enter(TSimMode::Text); })),
      m_side(m_text.get()), m_startInBoot(options.boot.boot)
{
    m_clock.start();
    m_text->SetReboot([this] { Enter(TSimMode::Boot); });
}

void TSimDevice::Start()
{
    m_armed = true;
    PowerUp();
}

void TSimDevice::PowerUp()
{
    if (m_started || !m_armed)
        return;
    const qint64 now = NowMs();
    // A host that closes the line restarts the power-up wait.
    if (m_hostOpen && !m_hostOpen()) {
        m_hostSeenMs = -1;
        return;
    }
    if (m_hostOpen && m_hostSeenMs < 0)
        m_hostSeenMs = now;
    // For example, a host seen open at 1000 ms powers the device up at the first tick after 1200.
    if (m_hostOpen && now - m_hostSeenMs < kPowerUpMs)
        return;
    m_started = true;
    // m_started makes this happen once. Later switches come only from the two callbacks.
    Enter(m_startInBoot ? TSimMode::Boot : TSimMode::Text);
}

void TSimDevice::Enter(TSimMode mode)
{
    m_mode = mode;
    m_side = mode == TSimMode::Boot ? static_cast<TSimSide*>(m_boot.get()) : m_text.get();
    m_side->Start(NowMs());
}

void TSimDevice::Finish()
{
    m_boot->SaveImage();
}

void TSimDevice::Readable()
{
    const QByteArray in = m_line.ReadInput();
    // Input read before power-up is discarded.
    if (m_started && !in.isEmpty()) // before power-up nothing listens
        m_side->Input(in, NowMs());
}

void TSimDevice::Tick()
{
    PowerUp();
    // Input is polled here too: a line no host has open reads as hung up, not as readable.
    Readable();
    // The line is pumped before the side's Tick, so queued text goes out first.
    m_line.Pump();
    if (m_started)
        m_side->Tick(NowMs());
}
