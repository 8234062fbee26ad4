/*
 * Builds a host-to-device frame. The plaintext is C, $00, the data and its CRC-32, zero-filled to
 * whole 16-byte blocks. Each block is encrypted in place with key, and the result is prefixed by
 * the two sync bytes and the data length.
 */
#include "link/HostFrame.h"

#include "framework/KvError.h"
#include "link/Crc32.h"
#include "link/LinkCodes.h"

#include <span>

QByteArray BuildHostFrame(uint8_t C, const QByteArray& data, const TAesKey& key)
{
    if (data.size() > 0xFFFF)
        RaiseError(QStringLiteral("frame data of %1 bytes does not fit its length field").arg(data.size()));
    const auto n = static_cast<uint16_t>(data.size());

    QByteArray plain;
    plain.reserve(data.size() + 22);
    plain.append(static_cast<char>(C));
    plain.append('\0');
    plain.append(data);
    const uint32_t crc = Crc32(plain);
    for (int i = 0; i < 4; ++i)
        plain.append(static_cast<char>((crc >> (8 * i)) & 0xFF));
    // The outer % 16 makes the fill zero when the size is already aligned; Idle's 6 plaintext
    // bytes get 10 zeros, giving 16.
    plain.append((16 - plain.size() % 16) % 16, '\0');

    auto* bytes = reinterpret_cast<uint8_t*>(plain.data());
    for (qsizetype k = 0; k < plain.size(); k += 16)
        AesEncrypt(std::span<uint8_t, 16>(bytes + k, 16), key);

    QByteArray frame;
    frame.reserve(plain.size() + 4);
    frame.append(static_cast<char>(kFrameSync1));
    frame.append(static_cast<char>(kFrameSync2));
    frame.append(static_cast<char>(n >> 8));
    frame.append(static_cast<char>(n & 0xFF));
    frame.append(plain);
    return frame;
}
