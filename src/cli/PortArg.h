#pragma once

#include <QString>

class TComport;

// The PORT argument of the companion: a port of the port list as "Com<n>" (any case, or the bare
// number n), or a device path, which holds a "/".
struct TPortArg
{
    int number = 0; // the port number; 0 for a device path
    QString path;   // the device path when number is 0
};

// Raises TUsageError for anything else.
TPortArg ParsePortArg(const QString& text);

// Opens port at baud (8 data bits, no parity); false when it cannot be opened.
bool OpenPortArg(TComport& com, const TPortArg& port, int baud);
