#pragma once

#include "link/AesBlock.h"

#include <QByteArray>
#include <cstdint>

// A frame from the host to the device: $08 $0C, the data length n (high byte first), then the
// plaintext C, $00, the data, the standard CRC-32 of those (little-endian) and zero fill up to a
// multiple of 16, each block encrypted with key. So Idle (no data) is 20 bytes, ConnectAck (27)
// 52 and WriteApp (516) 532. Raises KvError for data longer than the 16-bit length field holds.
QByteArray BuildHostFrame(uint8_t C, const QByteArray& data, const TAesKey& key);
