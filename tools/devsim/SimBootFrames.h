#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

// The framed link as the bootloader speaks it, written from the wire format alone (OpenSSL's
// AES-128 and zlib's CRC-32).
//
// Device to host: $08 $0C, L (high byte first) = payload + 4, then L rounded up to 16 bytes:
// the payload, zero fill, and the CRC-32 of everything before it (little-endian) in the last
// four bytes; encrypted block by block.
// Host to device: $08 $0C, n = data length (high byte first), then C, $00, the data, the CRC-32
// of those (little-endian) and zero fill to a multiple of 16; encrypted block by block.

// AES-128 without chaining; in.size() must be a multiple of 16.
QByteArray SimEcb(const QByteArray& in, const QByteArray& key, bool encrypt);

// A frame from the device; spoil makes its checksum wrong.
QByteArray SimDeviceFrame(const QByteArray& payload, const QByteArray& key, bool spoil = false);

// Collects the host's frames from the bytes the device receives. Bytes outside frames are
// skipped.
class TSimHostFrames
{
public:
    struct TFrame
    {
        uint8_t C = 0;
        QByteArray data;
        bool ok = false; // the checksum held
    };

    explicit TSimHostFrames(QByteArray key) : m_key(std::move(key)) {}

    // A frame when b completes one.
    std::optional<TFrame> Feed(uint8_t b);
    void Reset() { m_state = 0; }
    bool InFrame() const { return m_state != 0; }

private:
    QByteArray m_key;
    int m_state = 0; // 0 sync $08, 1 sync $0C, 2 length high, 3 length low, 4 blocks
    int m_n = 0;
    QByteArray m_blocks;
    qsizetype m_size = 0;
};
