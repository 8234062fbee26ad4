/*
 * Lists ports without opening them. ExistingPorts collects the numbers whose mapped path exists,
 * taken either from the fixed device ranges or from the port folder's com<n> entries.
 * ListFreePorts probes each one with TTtyPort::ProbeError and keeps those that are free or refused
 * by permission, each with its identity attached.
 */
#include "serial/PortList.h"

#include "serial/PortPaths.h"
#include "serial/TtyPort.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

std::vector<TPortEntry> ExistingPorts(const QString& portDir)
{
    std::vector<TPortEntry> ports;
    auto add = [&ports, &portDir](int n) {
        const QString path = ComPortPath(n, portDir);
        if (!path.isEmpty() && QFileInfo::exists(path))
            ports.push_back(TPortEntry{n, path, {}});
    };
    if (portDir.isEmpty()) {
        // Without a folder, the loop stops at the first number ComPortPath does not map, so
        // kMaxComPort only bounds it.
        for (int n = 1; n <= kMaxComPort && !ComPortPath(n, portDir).isEmpty(); ++n)
            add(n);
        return ports;
    }
    // Only the folder's com<n> entries: a folder may hold other links too (by-id names).
    static const QRegularExpression com(QStringLiteral("^com([1-9][0-9]*)$"));
    std::vector<int> numbers;
    for (const QString& name :
         QDir(portDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = com.match(name);
        if (m.hasMatch())
            numbers.push_back(m.captured(1).toInt());
    }
    // Directory order is not numeric ("com10" sorts before "com2"), so the numbers are sorted.
    std::sort(numbers.begin(), numbers.end());
    for (int n : numbers)
        add(n);
    return ports;
}

std::vector<TPortEntry> ListFreePorts(const QString& portDir, const TSystemRoots& roots)
{
    std::vector<TPortEntry> ports;
    for (TPortEntry& port : ExistingPorts(portDir)) {
        const int err = TTtyPort::ProbeError(port.Path);
        // Any error other than a permission refusal, such as busy or missing, drops the port.
        if (err != 0 && err != EACCES && err != EPERM)
            continue;
        port.Identity = ReadPortIdentity(port.Path, portDir, roots);
        // Outside a port folder, a refused device that is not USB is dropped, which leaves out the
        // ttyS placeholders.
        if (err != 0 && portDir.isEmpty() && !port.Identity.IsUsb())
            continue;
        ports.push_back(std::move(port));
    }
    return ports;
}
