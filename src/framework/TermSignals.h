#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as a Qt signal on the window thread, so that a logout, a kill or a
// Ctrl-C in the terminal closes the main window the way its close box does (settings saved, port
// released, threads stopped). The C signal handler only writes the signal number to a pipe; the
// window thread reads it. Install once, from the window thread, after the application object
// exists; see CloseMainFormOnSignals (framework/gui/SignalClose.h) for the usual connection.
class TTermSignals : public QObject
{
    Q_OBJECT

public:
    // The one object of the process; installs the handlers on the first call.
    static TTermSignals& Instance();
    ~TTermSignals() override;

signals:
    void terminateRequested(int signalNumber);

private:
    TTermSignals();
    void OnReadable();

    QSocketNotifier* m_notifier = nullptr;
};
