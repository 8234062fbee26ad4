#pragma once

#include "support/TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Intel HEX records and firmware files for the loader's tests.

// A record with a correct checksum: ":" + count, address, type, data, checksum in hex.
inline QByteArray HexRecord(int type, int address, const QByteArray& data)
{
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    uint8_t sum = 0;
    for (const char c : bytes)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    bytes.append(char(uint8_t(0x100 - sum)));
    return ':' + bytes.toHex().toUpper();
}

inline QByteArray EofRecord()
{
    return HexRecord(1, 0, {});
}

inline QByteArray SegmentRecord(int segment)
{
    return HexRecord(2, 0, QByteArray::fromHex(QByteArray::number(segment, 16).rightJustified(4, '0')));
}
