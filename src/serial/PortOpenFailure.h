#pragma once

#include "serial/GroupLookup.h"
#include "serial/SystemRoots.h"

#include <QString>

// Why the device at path could not be opened, for the user: the system's error text and the
// path, then what to do about it. err is the errno of the failed open, or EWOULDBLOCK when the
// device opened but another program holds its lock. groups tells about the device's group.
//
// - Not allowed: names the device's group (dialout on Debian, uucp elsewhere) and says that a new
//   login is needed after joining it (or that this login predates joining).
// - In use: names the processes that hold it (have it open or hold a lock on it), as far as the
//   system lets us see them.
// - ModemManager or brltty, when running and known to grab such a device, is named as the
//   likely cause, with what to do about it; so is brltty when a USB adapter's port is missing.
QString PortOpenFailure(const QString& path, int err, const TSystemRoots& roots = {},
                        const TGroupLookup& groups = TGroupLookup::System());
