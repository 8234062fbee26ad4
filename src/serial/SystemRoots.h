#pragma once

#include <QString>

// Where the system tells about devices and processes. Tests point these at fake trees.
struct TSystemRoots
{
    QString Sys = QStringLiteral("/sys");               // sysfs: /sys/class/tty/<name>/device
    QString ById = QStringLiteral("/dev/serial/by-id"); // udev's stable names of serial devices
    QString Proc = QStringLiteral("/proc");             // processes: <pid>/fd, <pid>/comm
};
