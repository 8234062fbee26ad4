#pragma once

#include "app/LogFileRec.h"
#include "app/StationLog.h"
#include "app/StationLogKeySource.h"
#include "bus/uKVThread.h"
#include "link/T2907V4monitor.h"
#include "serial/PortBackend.h"
#include "serial/uKVUartX.h"

#include <QObject>
#include <memory>

class TKeysToolCore;
class TTerminalCore;

// One device on one serial line, without windows: the serial port object, the device monitor
// thread, the terminal core and the keys-tool core, with the keys-tool core as the terminal
// core's key-block source: every claim it makes for a unit leaves its line in the station record
// (with the DevEUI the monitor gave that unit, when the monitor knows it). The main window binds
// its controls to these parts; the companion's commands that need a port drive the same object;
// tests run it against the simulators.
//
// Life, in order (all on the owner's thread, the one the object was made on):
//   1. Construction makes the terminal core and the keys-tool core; no port, no thread yet.
//      Connect to the signals below (and to the cores' own) now.
//   2. Start() makes the port object (portChanged), restores its settings and, when "Open" was
//      stored, opens it (ComportChange), then makes and starts the monitor thread on it and
//      gives it the line: from then on the terminal core reads the text side through the link.
//      Start is the main window's Initialize steps 6 and 7; the cores' own Initialize and the
//      keys tool's Create/Initialize/CheckLogin stay with their callers. The monitor starts
//      inactive: whoever shows the downloader (or the companion) switches it with SetActive.
//   3. ReleasePort() (the main window's close) stops the monitor thread first, then releases the
//      port object (portChanged(nullptr)). StopMonitor() stops and releases the thread alone.
//   4. The destructor does what is left of 3, so the monitor is always stopped before the port
//      it reads is released, and both before the cores.
//
// Threads: the port object lives on the owner's thread; every notice of it (ComportChange, its
// controls, the message box of a write fault) arrives there, whichever thread found the fault.
// The monitor thread uses the port while the link is in framed mode and publishes on the bus;
// the terminal core's receive pump (PollSerial, the owner's timer) reads it in text mode.
class TDeviceSession : public QObject
{
    Q_OBJECT

public:
    struct TOptions
    {
        char PortId = 'A'; // the port object's settings section is "Comport" + PortId
        TComportControls Controls{true, true, true};
        TPortOpener Opener;             // how devices are opened; the system's by default
        TLogFileRec::TOpener LogOpener; // how the panes' log files are opened
    };

    explicit TDeviceSession(QObject* parent = nullptr); // the default options
    explicit TDeviceSession(TOptions options, QObject* parent = nullptr);
    ~TDeviceSession() override;
    TDeviceSession(const TDeviceSession&) = delete;
    TDeviceSession& operator=(const TDeviceSession&) = delete;

    // See the life above. Start raises KvError when the device link key cannot be read; the port
    // object then exists and is open as restored, but there is no monitor thread.
    void Start();
    void StopMonitor();
    void ReleasePort();

    // The parts. Port() and Monitor() are nullptr before Start and after their release.
    TComport* Port() const { return m_port.get(); }
    T2907V4monitor* Monitor() const { return m_monitor.get(); }
    TTerminalCore& Terminal() { return *m_terminal; }
    TKeysToolCore& KeysTool() { return *m_keys; }

signals:
    // The port object was made (after Start) or released (nullptr).
    void portChanged(TComport* port);
    // The port object's change notice, passed on: port number and rate, 0 when closed.
    void ComportChange(int Comport, int Baud);

private:
    const TOptions m_options;
    std::unique_ptr<TTerminalCore> m_terminal;
    std::unique_ptr<TKeysToolCore> m_keys;
    const TStationLog m_record;
    std::unique_ptr<TStationLogKeySource> m_keySource;
    // Released monitor first, then port, then the cores (also by declaration order).
    std::unique_ptr<TComport> m_port;
    TKVThreadPtr<T2907V4monitor> m_monitor;
};
