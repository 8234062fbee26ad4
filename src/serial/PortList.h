#pragma once

#include <QString>
#include <vector>

struct TPortEntry
{
    int Number;   // n of "Com" + n
    QString Path; // the device it maps to
};

// The ports that exist and are free (not held by any program, this one included), in number
// order, as the port list offers them after its "<none>" entry.
std::vector<TPortEntry> ListFreePorts(const QString& portDir);
