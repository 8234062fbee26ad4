#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "serial/PortList.h"
#include "serial/PortPaths.h"

// kv2907 ports [--port-dir DIR]: the port list as the terminal window's port list holds it,
// each port with the device it maps to and what the system says about that device (the
// tooltip of its entry in the window).
int CmdPorts(const QStringList& args, const TCliIo& io)
{
    const TCliArgs a(args, {{"--port-dir", "DIR"}}, {}, 0);
    const QString portDir = a.Has("--port-dir") ? a.Value("--port-dir") : PortDirSetting();
    io.PrintLine(QStringLiteral("<none>"));
    for (const TPortEntry& port : ListFreePorts(portDir))
        io.PrintLine(
            QStringLiteral("Com%1\t%2\t%3").arg(port.Number).arg(port.Path, port.Identity.Describe()));
    return kExitOk;
}
