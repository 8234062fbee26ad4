/*
 * Builds and parses the framed, encrypted messages of a simulated boot link. Every frame is a
 * 4-byte header, two fixed bytes and a big-endian length, followed by whole AES-128-ECB blocks.
 * Inside those blocks the content is zero-padded and ends with a little-endian CRC-32.
 * SimDeviceFrame builds frames in one step. TSimHostFrames::Feed parses frames one byte at a time
 * and keeps its progress in member state between calls.
 */
#include "SimBootFrames.h"

#include <memory>
#include <openssl/evp.h>
#include <zlib.h>

namespace {

// zlib CRC-32 over the first n bytes only.
uint32_t Crc(const QByteArray& data, qsizetype n)
{
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(n)));
}

// Least significant byte first, for example 0x11223344 gives 44 33 22 11.
QByteArray Le32(uint32_t v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// Only the low 16 bits of the length are sent, high byte first, so 9 gives 00 09.
QByteArray Header(int length)
{
    QByteArray h("\x08\x0C", 2);
    h.append(static_cast<char>((length >> 8) & 0xFF));
    h.append(static_cast<char>(length & 0xFF));
    return h;
}

} // namespace

QByteArray SimEcb(const QByteArray& in, const QByteArray& key, bool encrypt)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // Padding is turned off, so the input must be whole 16-byte blocks and a wrong key size gives
    // an empty result. The extra 16 bytes are room for the final call; resize then keeps only what
    // was written.
    QByteArray out(in.size() + 16, '\0');
    int len = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (!ctx || key.size() != 16 || in.size() % 16 != 0 ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.constData()), nullptr,
                          encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(in.constData()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + len, &tail) != 1)
        return {};
    out.resize(len + tail);
    return out;
}

QByteArray SimDeviceFrame(const QByteArray& payload, const QByteArray& key, bool spoil)
{
    // L counts the payload plus its CRC, and N rounds L up to whole blocks. For a 5-byte payload,
    // L is 9 and N is 16: 7 zero bytes follow the payload, the CRC covers those 12 bytes and fills
    // the last 4. The header carries L, not N.
    const int L = static_cast<int>(payload.size()) + 4;
    const int N = (L + 15) / 16 * 16;
    QByteArray plain = payload;
    plain.append(N - 4 - plain.size(), '\0');
    uint32_t crc = Crc(plain, plain.size());
    if (spoil)
        crc ^= 0x5A5A5A5A;
    plain.append(Le32(crc));
    return Header(L) + SimEcb(plain, key, true);
}

std::optional<TSimHostFrames::TFrame> TSimHostFrames::Feed(uint8_t b)
{
    switch (m_state) {
    case 0:
        if (b == 0x08)
            m_state = 1;
        return std::nullopt;
    case 1:
        // A repeated first header byte keeps the parser waiting for the second one instead of
        // starting over.
        m_state = b == 0x0C ? 2 : (b == 0x08 ? 1 : 0);
        return std::nullopt;
    case 2:
        m_n = b;
        m_state = 3;
        return std::nullopt;
    case 3:
        m_n = m_n * 256 + b;
        // The host body holds a command byte, a zero byte, n data bytes and a 4-byte CRC, rounded
        // up to blocks. For n = 10 that is 16 bytes; for n = 11 it is 32.
        m_size = (m_n + 6 + 15) / 16 * 16;
        m_blocks.clear();
        m_blocks.reserve(m_size);
        m_state = 4;
        return std::nullopt;
    default:
        break;
    }
    m_blocks.append(static_cast<char>(b));
    if (m_blocks.size() < m_size)
        return std::nullopt;
    // The parser is reset before decryption, so the next byte starts a new frame whatever this one
    // holds.
    m_state = 0;
    const QByteArray plain = SimEcb(m_blocks, m_key, false);
    TFrame f;
    // When decryption fails, a default frame is returned.
    if (plain.size() != m_size)
        return f;
    f.C = static_cast<uint8_t>(plain[0]);
    f.data = plain.mid(2, m_n);
    // The frame is ok only if the second byte is zero and the CRC over the command byte, the zero
    // byte and the data matches the 4 bytes after the data.
    f.ok = plain[1] == '\0' && Le32(Crc(plain, 2 + m_n)) == plain.mid(2 + m_n, 4);
    return f;
}
