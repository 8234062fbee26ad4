#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The bootloader's options of kv2907sim.
struct TSimBootOptions
{
    bool boot = false;     // start in the bootloader instead of the application
    QString imageOut;      // write the flash image here on exit and whenever a download ends
    int corruptEvery = 0;  // spoil the checksum of every N-th frame sent; 0 = none
    int64_t errorAt = -1;  // answer the block at this address with Error, then Ready (once)
    int64_t rebootAt = -1; // restart (banner) when the block at this address arrives (once)
    int stray = 0;         // stray bytes before each frame sent
    int bootWaitMs = 500;  // how long the bootloader waits for ConnectAck before the application runs
    int appAfter = 0;      // run the application after this many Idles in a row; 0 = stay
    QString linkKey;       // DeviceLinkKey as 32 hex digits; empty = from --cred or the default
};

// Takes the option at args[i] (and its value) when it is one of the bootloader's; raises KvError
// for a bad value. False when it is not one of them.
bool ParseSimBootOption(const QStringList& args, qsizetype& i, TSimBootOptions& o);

QString SimBootUsage();
