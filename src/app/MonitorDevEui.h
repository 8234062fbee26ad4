#pragma once

#include <QString>

class T2907V4monitor;

// The DevEUI the device link gave the unit named hwid, as 16 upper-case hex digits; empty when
// the link knows another unit (or none) or gave it no DevEUI (the link's 0).
QString MonitorDevEui(const T2907V4monitor& monitor, const QString& hwid);
