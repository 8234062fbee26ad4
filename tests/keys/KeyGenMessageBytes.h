#pragma once

#include "keys/KeyGenMessage.h"

#include <QByteArray>
#include <QtEndian>
#include <cstdint>

// A key generator's message as it goes over the line: an unused byte, n, the compile time t
// (little-endian) and a key of 16 bytes keyByte.
inline QByteArray KeyGenMessageBytes(uint8_t n, uint32_t t, char keyByte)
{
    QByteArray m(2, '\0');
    m[0] = '\x7E';
    m[1] = static_cast<char>(n);
    char le[4];
    qToLittleEndian(t, le);
    m.append(le, 4);
    m.append(kKeyGenKeySize, keyByte);
    return m;
}
