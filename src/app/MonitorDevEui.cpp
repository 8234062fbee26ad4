#include "app/MonitorDevEui.h"

#include "link/T2907V4monitor.h"

QString MonitorDevEui(const T2907V4monitor& monitor, const QString& hwid)
{
    if (hwid.isEmpty() || monitor.HWID() != hwid)
        return {};
    const int64_t devEui = monitor.DevEUI();
    if (devEui == 0)
        return {};
    return QStringLiteral("%1").arg(static_cast<quint64>(devEui), 16, 16, QLatin1Char('0')).toUpper();
}
