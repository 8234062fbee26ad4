// kv2907 provision: a production run without the window.
#include "app/DeviceSession.h"
#include "app/Provisioner.h"
#include "app/ProvisionerAccount.h"
#include "app/StationLog.h"
#include "app/TerminalCore.h"
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/HexArg.h"
#include "cli/PortArg.h"
#include "framework/Clock.h"
#include "keys/KeysToolCore.h"
#include "serial/uKVUartX.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>
#include <utility>

namespace {

// The receive pump's pace: often enough that a unit's HWID record is answered at once.
constexpr auto kTurn = std::chrono::milliseconds(10);

struct TProvisionArgs
{
    QString portName;
    TPortArg port;
    int baud = 0;
    QString log;
    TProvisionJob job;
};

TProvisionArgs ParseArgs(const QStringList& args)
{
    const TCliArgs p(args,
                     {{"--baud", "N"},
                      {"--count", "K"},
                      {"--firmware", "FILE"},
                      {"--flags", "FFFFF"},
                      {"--appeui", "HEX16"},
                      {"--log", "FILE"},
                      {"--timeout", "S"}},
                     {"PORT"}, 1);
    p.Require({"--baud"});
    TProvisionArgs a;
    a.portName = p.At(0);
    a.port = ParsePortArg(a.portName);
    a.baud = p.Integer("--baud", 0, 1, 100000000);
    a.log = p.Value("--log");
    a.job.Count = p.Integer("--count", 1, 1, 100000);
    a.job.Firmware = p.Value("--firmware");
    a.job.Flags = p.Value("--flags");
    a.job.AppEui = p.Value("--appeui");
    a.job.TimeoutMs = static_cast<qint64>(p.Number("--timeout", 300, 0.001, 1e6) * 1000);
    if (p.Has("--flags"))
        FlagsArgument(a.job.Flags);
    if (p.Has("--appeui"))
        AppEuiArgument(a.job.AppEui);
    return a;
}

} // namespace

// kv2907 provision PORT --baud N [--count K] [--firmware FILE] [--flags FFFFF] [--appeui HEX16]
//                  [--log FILE] [--timeout S]
// K units in turn through the session object, as TProvisioner describes: one line per unit on
// standard output ("PASS <HWID> <DevEUI>" or "FAIL <HWID or -> <reason>"), progress on standard
// error when it is a terminal, and a line per unit in the station record (the data folder's
// station-log.csv, or FILE). The account is the keys tool window's, logged in as at its start.
// The port waits for its device when it goes away (the next unit on a USB adapter that is
// plugged in again), whatever the settings say. Exit 0 only when every unit passed and has its
// record line.
int CmdProvision(const QStringList& args, const TCliIo& io)
{
    const TProvisionArgs a = ParseArgs(args);
    const bool showProgress = IsTerminal(io.err);

    // The port object without controls (nothing restored, nothing stored) and the monitor on it.
    TDeviceSession::TOptions options;
    options.PortId = 'P';
    options.Controls = TComportControls{};
    TDeviceSession session(options);
    TKeysToolCore& keys = session.KeysTool();
    keys.SetLog([&io, showProgress](int32_t code, const QString& text, uint32_t) {
        if (showProgress && code < 0)
            io.Error(QStringLiteral("kv2907 provision: ") + text);
    });
    const TStationLog record(a.log.isEmpty() ? TStationLog::DefaultFileName() : a.log);
    TProvisioner provisioner(session, a.job, &record);
    // Unit lines are printed between turns, never from within a notice: a standard output that
    // cannot be written raises.
    QStringList lines;
    QObject::connect(&provisioner, &TProvisioner::unitDone,
                     [&lines](const TUnitResult& result) { lines.append(result.Line()); });
    QObject::connect(&provisioner, &TProvisioner::progress, [&io, showProgress](const QString& text) {
        if (showProgress)
            io.Error(QStringLiteral("kv2907 provision: ") + text);
    });
    const auto printLines = [&io, &lines] {
        for (const QString& line : std::exchange(lines, {}))
            io.PrintLine(line);
    };

    LogInWithSavedAccount(keys);
    if (keys.Connected()) {
        session.Start();
        session.Port()->SetReconnect(true);
        OpenPortArg(*session.Port(), a.port, a.baud);
    }
    TTerminalCore& terminal = session.Terminal();
    terminal.Initialize();
    terminal.SetKeySource(&provisioner);
    provisioner.Start();
    printLines();
    while (!provisioner.Done()) {
        terminal.PollSerial();
        terminal.DrainBus();
        provisioner.Step();
        printLines();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(); // the port's notices
        Clock::noteRest();
        std::this_thread::sleep_for(kTurn);
    }
    terminal.SetKeySource(nullptr);
    if (!provisioner.RecordError().isEmpty())
        io.Error(QStringLiteral("kv2907 provision: ") + provisioner.RecordError());
    return provisioner.AllPassed() ? kExitOk : kExitFailure;
}
