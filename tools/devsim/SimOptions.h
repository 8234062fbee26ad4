#pragma once

#include "SimBootOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The command line of kv2907sim.
struct TSimOptions
{
    int baud = 115200; // line rate; 10 bits a byte
    double rate = 10;  // records a second
    int count = 0;     // stop generating after this many records; 0 = never
    QByteArray hwid = "2907A1B2C3D4E5F6";
    QString play;        // send this file's bytes instead of generated output
    QString link;        // also make a symbolic link here to the device end
    QString cred;        // credentials file with [Keys] DeviceKeysKey
    bool report = false; // report what went out on stdout
    int missResets = 0;  // the first this many "|Res|" go unheard (a device still powering up)

    TSimBootOptions boot;
};

// Raises KvError with the problem for a bad command line.
TSimOptions ParseSimOptions(const QStringList& args);

QString SimUsage();
