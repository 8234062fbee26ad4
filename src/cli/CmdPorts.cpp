#include "cli/CliCommand.h"
#include "serial/PortList.h"
#include "serial/PortPaths.h"

// kv2907 ports [--port-dir DIR]: the port list as the terminal window's port list holds it,
// each port with the device it maps to.
int CmdPorts(const QStringList& args, const TCliIo& io)
{
    QString portDir = PortDirSetting();
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--port-dir") && i + 1 < args.size())
            portDir = args.at(++i);
        else
            throw TUsageError{QStringLiteral("unexpected argument \"%1\"").arg(args.at(i))};
    }
    io.PrintLine(QStringLiteral("<none>"));
    for (const TPortEntry& port : ListFreePorts(portDir))
        io.PrintLine(QStringLiteral("Com%1\t%2").arg(port.Number).arg(port.Path));
    return kExitOk;
}
