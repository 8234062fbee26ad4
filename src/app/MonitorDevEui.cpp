/*
 * Gives the DevEUI only when the link's current unit is hwid and its DevEUI is nonzero; an empty
 * hwid never matches.
 */
#include "app/MonitorDevEui.h"

#include "link/DevEUIPool.h"
#include "link/T2907V4monitor.h"

QString MonitorDevEui(const T2907V4monitor& monitor, const QString& hwid)
{
    if (hwid.isEmpty() || monitor.HWID() != hwid)
        return {};
    const int64_t devEui = monitor.DevEUI();
    if (devEui == 0)
        return {};
    return DevEUIText(static_cast<uint64_t>(devEui));
}
