#pragma once

#include <QByteArrayView>
#include <cstdint>

// The standard CRC-32 (zlib, IEEE 802.3), four bits at a time from a 16-entry table, so it needs
// only a few bytes besides its 64-byte table. Re-entrant.

// Feeds one byte into the register (no initial value or final complement applied here).
void CrcUpdate(uint32_t& crc, uint8_t b);

// Feeds a run of bytes, as CrcUpdate for each of them in order.
void CrcUpdate(uint32_t& crc, QByteArrayView data);

// The standard CRC-32 of data: register started at $FFFFFFFF and complemented at the end.
uint32_t Crc32(QByteArrayView data);
