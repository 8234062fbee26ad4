#pragma once

#include "shared/KvDefaults.h"

#include <QByteArray>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <zlib.h>

// Frames as the device writes them, built with OpenSSL and zlib so that the program's own cipher
// and checksum are checked against independent code.

inline QByteArray LinkKeyBytes()
{
    return QByteArray::fromHex(KvDefaults::DeviceLinkKey);
}

inline QByteArray Ecb(const QByteArray& data, bool encrypt, const QByteArray& key = LinkKeyBytes())
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    EXPECT_EQ(EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                                reinterpret_cast<const unsigned char*>(key.constData()), nullptr,
                                encrypt ? 1 : 0),
              1);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray out(data.size() + 16, '\0');
    int len = 0, tail = 0;
    EXPECT_EQ(EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                               reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())),
              1);
    EXPECT_EQ(EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &tail), 1);
    out.truncate(len + tail);
    return out;
}

inline uint32_t ZCrc(const QByteArray& data)
{
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
}

inline QByteArray Le32(uint32_t v)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// A device frame with length field L (default: payload + checksum) for payload, which is filled
// with zero bytes up to the block area less its four checksum bytes. spoil flips a checksum bit.
inline QByteArray DeviceFrame(QByteArray payload, int L = -1, bool spoil = false)
{
    if (L < 0)
        L = int(payload.size()) + 4;
    const int N = (L + 15) / 16 * 16;
    payload.append(N - 4 - payload.size(), '\0');
    uint32_t crc = ZCrc(payload);
    if (spoil)
        crc ^= 1;
    const QByteArray block = Ecb(payload + Le32(crc), true);
    QByteArray frame("\x08\x0C", 2);
    frame.append(char(L >> 8));
    frame.append(char(L & 0xFF));
    return frame + block;
}

inline QByteArray DevInfoPayload(const QByteArray& hwid)
{
    return QByteArray("\x81\x00", 2) + hwid;
}

inline QByteArray CodeFrame(uint8_t code)
{
    return DeviceFrame(QByteArray(1, char(code)));
}

// The plaintext of a frame from the host: checks the sync bytes and size, and decrypts.
struct THostFrame
{
    uint8_t C = 0;
    uint16_t n = 0;
    QByteArray data;
    bool crcOk = false;
    bool fillZero = false;
};

inline THostFrame DecodeHostFrame(const QByteArray& frame)
{
    THostFrame f;
    EXPECT_GE(frame.size(), 20);
    EXPECT_EQ(uint8_t(frame[0]), 0x08);
    EXPECT_EQ(uint8_t(frame[1]), 0x0C);
    f.n = uint16_t((uint8_t(frame[2]) << 8) | uint8_t(frame[3]));
    EXPECT_EQ(frame.size(), 4 + (f.n + 6 + 15) / 16 * 16);
    const QByteArray plain = Ecb(frame.mid(4), false);
    f.C = uint8_t(plain[0]);
    f.data = plain.mid(2, f.n);
    f.crcOk = Le32(ZCrc(plain.left(2 + f.n))) == plain.mid(2 + f.n, 4);
    f.fillZero = plain.mid(6 + f.n).count('\0') == plain.size() - 6 - f.n;
    return f;
}
