#include "serial/PortList.h"

#include "serial/PortPaths.h"
#include "serial/TtyPort.h"

std::vector<TPortEntry> ListFreePorts(const QString& portDir)
{
    std::vector<TPortEntry> ports;
    for (int n = 1; n <= kMaxComPort; ++n) {
        const QString path = ComPortPath(n, portDir);
        if (!path.isEmpty() && TTtyPort::Probe(path) == TTtyPort::kFree)
            ports.push_back(TPortEntry{n, path});
    }
    return ports;
}
