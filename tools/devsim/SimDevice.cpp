#include "SimDevice.h"

#include "SimTextSide.h"

TSimDevice::TSimDevice(int fd, const TSimOptions& options, QByteArray keysKey, QByteArray playBytes)
    : m_line(fd, options.baud,
             [this](const QString& report, bool record) {
                 if (record)
                     ++m_recordsSent;
                 if (m_side)
                     m_side->UnitDone(report, record);
             }),
      m_side(std::make_unique<TSimTextSide>(m_line, options, std::move(keysKey), std::move(playBytes)))
{
    m_clock.start();
}

void TSimDevice::Start()
{
    m_side->Start(NowMs());
}

void TSimDevice::Readable()
{
    const QByteArray in = m_line.ReadInput();
    if (!in.isEmpty())
        m_side->Input(in, NowMs());
}

void TSimDevice::Tick()
{
    m_line.Pump();
    m_side->Tick(NowMs());
}
