/*
 * Builds and checks the SvrComm envelope. SealEnvelope appends the CRC register to the content,
 * prefixes the total length and encrypts the 16-byte blocks one by one; OpenEnvelope reverses
 * these steps and compares the CRC.
 */
#include "SrvEnvelope.h"

#include "SrvCrypto.h"

#include <stdexcept>

std::string Le32(uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

uint32_t ReadLe32(const std::string& bytes, size_t at)
{
    if (at + 4 > bytes.size())
        throw std::runtime_error("truncated integer");
    uint32_t v = 0;
    // Loops from the highest byte down, so the bytes 04 03 02 01 read as 0x01020304.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

std::string SealEnvelope(const std::string& content, const std::string& key)
{
    const std::string plain = content + Le32(SrvCrypto::CrcRegister(content));
    std::string out = Le32(static_cast<uint32_t>(plain.size()));
    // 10 bytes of content make a 14-byte plain text, a length prefix of 14 and one zero-filled
    // block: 20 bytes in all.
    for (size_t at = 0; at < plain.size(); at += 16) {
        std::string block = plain.substr(at, 16);
        block.resize(16, '\0');
        out += SrvCrypto::Aes128Block(block, key, true);
    }
    return out;
}

std::string OpenEnvelope(const std::string& envelope, const std::string& key)
{
    const uint32_t length = ReadLe32(envelope, 0);
    const size_t blocks = (static_cast<size_t>(length) + 15) / 16;
    // A length under 4 leaves no room for the CRC, and the envelope size must match the prefix
    // exactly.
    if (length < 4 || envelope.size() != 4 + blocks * 16)
        throw std::runtime_error("bad envelope length");
    std::string plain;
    for (size_t b = 0; b < blocks; ++b)
        plain += SrvCrypto::Aes128Block(envelope.substr(4 + b * 16, 16), key, false);
    plain.resize(length);
    const std::string content = plain.substr(0, length - 4);
    if (SrvCrypto::CrcRegister(content) != ReadLe32(plain, length - 4))
        throw std::runtime_error("Wrong CRC");
    return content;
}
