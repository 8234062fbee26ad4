/*
 * Maps port numbers to device paths, either inside the port folder or from fixed device ranges,
 * and reads the port folder setting.
 */
#include "serial/PortPaths.h"

#include "framework/AppIni.h"

#include <QDir>

QString ComPortPath(int n, const QString& portDir)
{
    if (n < 1 || n > kMaxComPort)
        return QString();
    if (!portDir.isEmpty())
        return QDir(portDir).filePath(QStringLiteral("com%1").arg(n));
    struct Range
    {
        int first;
        const char* prefix;
    };
    // For example, n = 34 falls in {33, "/dev/ttyUSB"} and gives "/dev/ttyUSB1". Without a folder,
    // n from 97 up maps to nothing.
    static constexpr Range kRanges[] = {{1, "/dev/ttyS"}, {33, "/dev/ttyUSB"}, {65, "/dev/ttyACM"}};
    for (const Range& r : kRanges)
        if (n >= r.first && n < r.first + 32)
            return QLatin1String(r.prefix) + QString::number(n - r.first);
    return QString();
}

QString PortDirSetting()
{
    return AppIni().ReadString(QStringLiteral("Comport"), QStringLiteral("PortDir"), QString());
}
