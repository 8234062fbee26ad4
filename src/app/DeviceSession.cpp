/*
 * Builds and tears down the parts of one device session in a fixed order. The cores come at
 * construction, then the port and after it the monitor thread in Start, and the reverse order
 * holds in ReleasePort and the destructor. The terminal core is given each part as it appears and
 * made to forget it before it goes.
 */
#include "app/DeviceSession.h"

#include "app/MonitorDevEui.h"
#include "app/TerminalCore.h"
#include "keys/KeysToolCore.h"

TDeviceSession::TDeviceSession(QObject* parent) : TDeviceSession(TOptions{}, parent) {}

TDeviceSession::TDeviceSession(TOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_terminal(std::make_unique<TTerminalCore>(m_options.LogOpener)),
      m_keys(std::make_unique<TKeysToolCore>()),
      m_keySource(std::make_unique<TStationLogKeySource>(*m_keys, m_record, [this](const QString& hwid) {
          // Asks the monitor only while one exists; before Start or after StopMonitor the DevEUI
          // is empty.
          return m_monitor ? MonitorDevEui(*m_monitor, hwid) : QString();
      }))
{
    m_terminal->SetKeySource(m_keySource.get());
}

TDeviceSession::~TDeviceSession()
{
    ReleasePort();
    m_terminal->SetKeySource(nullptr);
}

void TDeviceSession::Start()
{
    // Each part is made only when missing. A Start after one that left a port but no monitor
    // therefore makes only the monitor.
    if (!m_port) {
        m_port = std::make_unique<TComport>(m_options.PortId, m_options.Controls, m_options.Opener);
        connect(m_port.get(), &TComport::ComportChange, this, &TDeviceSession::ComportChange);
        m_terminal->SetPort(m_port.get());
        emit portChanged(m_port.get());
        m_port->Start();
    }
    if (!m_monitor) {
        m_monitor = MakeKVThread<T2907V4monitor>(m_port.get());
        m_terminal->SetLink(m_monitor.get());
    }
}

void TDeviceSession::StopMonitor()
{
    if (!m_monitor)
        return;
    m_terminal->SetLink(nullptr);
    m_monitor.reset(); // stopped and waited for
}

void TDeviceSession::ReleasePort()
{
    StopMonitor();
    if (!m_port)
        return;
    m_terminal->SetPort(nullptr);
    m_port.reset();
    emit portChanged(nullptr);
}
