#pragma once

#include "serial/PortIdentity.h"

#include <QString>
#include <vector>

struct TPortEntry
{
    int Number;   // n of "Com" + n
    QString Path; // the device it maps to
    TPortIdentity Identity;
};

// The ports whose path exists, in number order, without opening them: the com<n> entries of the
// port folder when one is set, else the system's device names (see ComPortPath).
std::vector<TPortEntry> ExistingPorts(const QString& portDir);

// The ports the port list offers after its "<none>" entry, in number order, each with what the
// system says about its device: those that exist and are free (not held by any program, this one
// included). A port the user is not allowed to open is offered too when it is a USB adapter or an
// entry of the port folder, so that opening it can say why it fails and what to do; the
// placeholders of serial ports without hardware (ttyS*) are not.
std::vector<TPortEntry> ListFreePorts(const QString& portDir, const TSystemRoots& roots = {});
