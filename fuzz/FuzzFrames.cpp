/*
 * Builds device byte streams for the link fuzzers. DeviceFrame zero-fills the payload to its block
 * area less four bytes, appends the CRC-32 low byte first, encrypts each 16-byte block under the
 * link key, and prefixes the two sync bytes and a big-endian length. StreamFromInput walks the
 * input's chunks and appends raw bytes, the banner or such frames.
 */
#include "FuzzFrames.h"

#include "link/AesBlock.h"
#include "link/Crc32.h"
#include "link/LinkCodes.h"
#include "shared/KvDefaults.h"

#include <span>

namespace FuzzFrames {

QByteArray LinkKey()
{
    return QByteArray::fromHex(KvDefaults::DeviceLinkKey);
}

QByteArray DeviceFrame(QByteArray payload, int L)
{
    if (L < 0)
        L = static_cast<int>(payload.size()) + 4;
    // Rounds up to whole blocks: L = 5 gives 16 (12 payload bytes plus the CRC); L = 0 gives a
    // header with no blocks.
    const int blockArea = (L + 15) / 16 * 16;
    if (blockArea == 0)
        return QByteArray("\x08\x0C\x00\x00", 4);
    // A payload longer than the block area is cut here.
    payload.resize(qMax<qsizetype>(blockArea - 4, 0), '\0');
    const uint32_t crc = Crc32(payload);
    for (int i = 0; i < 4; ++i)
        payload.append(static_cast<char>((crc >> (8 * i)) & 0xFF));
    const TAesKey key = AesKeyFromBytes(LinkKey());
    auto* bytes = reinterpret_cast<uint8_t*>(payload.data());
    for (int k = 0; k < blockArea; k += 16)
        AesEncrypt(std::span<uint8_t, 16>(bytes + k, 16), key);
    QByteArray frame("\x08\x0C", 2);
    frame.append(static_cast<char>((L >> 8) & 0xFF));
    frame.append(static_cast<char>(L & 0xFF));
    return frame + payload;
}

QByteArray StreamFromInput(const uint8_t* data, size_t size)
{
    QByteArray stream;
    size_t i = 0;
    while (i + 2 <= size) {
        const uint8_t op = data[i];
        // The last chunk's length is clamped to the bytes left; a single trailing byte is dropped.
        const size_t n = qMin<size_t>(data[i + 1], size - i - 2);
        const QByteArray bytes(reinterpret_cast<const char*>(data + i + 2), static_cast<qsizetype>(n));
        i += 2 + n;
        switch (op % 4) {
        case 0:
            stream += bytes;
            break;
        case 1:
            stream += kLinkBanner;
            break;
        case 2:
            stream += DeviceFrame(bytes);
            break;
        default:
            // The blocks of the payload under a length field of the input's choosing: the
            // receiver then waits for more, or stops short. (Building a frame that long would
            // cost the fuzzer thousands of block encryptions per input.)
            if (bytes.size() >= 2) {
                QByteArray frame = DeviceFrame(bytes.mid(2));
                frame[2] = bytes[0];
                frame[3] = bytes[1];
                stream += frame;
            }
            break;
        }
    }
    return stream;
}

} // namespace FuzzFrames
