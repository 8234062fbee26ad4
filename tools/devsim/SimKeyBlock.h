#pragma once

#include <QByteArray>
#include <QString>

// What the device firmware does with a key block: decrypt it (AES-128, each 16-byte block on its
// own, under the device keys key) and check it: byte 0 is n, bytes 1..n the key data, the last
// four bytes the CRC-32 (little-endian) of everything before them. Returns the simulator's report:
// "KEYBLOCK ok n=<n> data=<hex>" or "KEYBLOCK bad-crc" (also for a length that cannot be one).
QString CheckKeyBlock(const QByteArray& block, const QByteArray& key);
