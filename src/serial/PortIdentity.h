#pragma once

#include "serial/SystemRoots.h"

#include <QString>

// What the system says about the device behind a port: the device node all links lead to, its
// stable name under /dev/serial/by-id, and for a USB adapter what its descriptors say. Every
// text is as the system gives it, with control characters and anything outside ASCII shown as
// "|" (a device names itself, so these are outside input).
struct TPortIdentity
{
    QString PortPath;   // the path the port number maps to (a port folder's com<n>, /dev/ttyUSB0)
    QString DevicePath; // the device node, every link resolved; empty when there is none
    QString ById;       // name of a by-id link to the device, empty when none
    QString VendorId;   // USB only, four hex digits as sysfs gives them
    QString ProductId;
    QString Manufacturer;
    QString Product;
    QString Serial;
    QString Interface; // USB only: which port of the adapter, e.g. "00", "02" (a serial number
                       // names the adapter, and a multi-port adapter has one tty per interface)

    bool IsUsb() const { return !VendorId.isEmpty(); }

    // One line for a tooltip and for `kv2907 ports`, e.g.
    // "FTDI FT232R USB UART (0403:6001), serial A10KZP1B, /dev/ttyUSB0, by-id
    // usb-FTDI_..._A10KZP1B-if00-port0"; an interface other than the first is named after the
    // serial number ("interface 02").
    QString Describe() const;

    // Whether other is the same device: a USB adapter with a serial number is found by that
    // number (with the same vendor, product and interface) wherever it appears; anything else
    // only at the same port path.
    bool SameDevice(const TPortIdentity& other) const;
};

// Reads the identity of the port at portPath. By-id names are looked for in roots.ById and among
// the links of the port folder portDir (when set) that are not com<n> entries.
TPortIdentity ReadPortIdentity(const QString& portPath, const QString& portDir = QString(),
                               const TSystemRoots& roots = {});
