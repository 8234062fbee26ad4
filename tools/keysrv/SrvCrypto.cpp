/*
 * Wraps OpenSSL and zlib behind std::string byte buffers. The AES functions all go through one EVP
 * helper that checks key and IV sizes and cuts its output to what the cipher produced. The Base64,
 * URL, zlib, CRC, random and hex helpers each convert a whole buffer in one call and throw
 * std::runtime_error when the library reports failure.
 */
#include "SrvCrypto.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <zlib.h>

namespace SrvCrypto {

namespace {

// The key and IV must match the cipher's lengths exactly; ECB's IV length is zero, so an empty IV
// passes and is handed over as null. The output buffer allows 32 bytes beyond the input, room for
// a padding block, and is cut back to the Update and Final byte counts.
std::string Cipher(const EVP_CIPHER* type, const std::string& in, const std::string& key,
                   const std::string& iv, bool encrypt, bool padding)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (static_cast<int>(key.size()) != EVP_CIPHER_get_key_length(type) ||
        static_cast<int>(iv.size()) != EVP_CIPHER_get_iv_length(type))
        throw std::runtime_error("bad key or IV size");
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), type, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                          iv.empty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.data()),
                          encrypt ? 1 : 0) != 1)
        throw std::runtime_error("cipher set-up failed");
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
    std::string out(in.size() + 32, '\0');
    int len = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                         reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &tail) != 1)
        throw std::runtime_error("cipher failed");
    out.resize(static_cast<size_t>(len + tail));
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string Aes256CbcEncrypt(const std::string& plain, const std::string& key, const std::string& iv)
{
    return Cipher(EVP_aes_256_cbc(), plain, key, iv, true, true);
}

std::string Aes256CbcDecrypt(const std::string& cipher, const std::string& key, const std::string& iv)
{
    return Cipher(EVP_aes_256_cbc(), cipher, key, iv, false, true);
}

std::string Aes128Block(const std::string& block, const std::string& key, bool encrypt)
{
    if (block.size() != 16)
        throw std::runtime_error("AES block is not 16 bytes");
    return Cipher(EVP_aes_128_ecb(), block, key, std::string(), encrypt, false);
}

std::string Base64Encode(const std::string& bytes)
{
    // Four characters for each started group of three bytes, plus one for the terminator
    // EVP_EncodeBlock writes, which the resize then drops: 5 bytes give 8 characters.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int len =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(len));
    return out;
}

std::string Base64Decode(const std::string& text)
{
    if (text.size() % 4 != 0)
        throw std::runtime_error("Base64 text is not whole quads");
    std::string out(text.size() / 4 * 3, '\0');
    const int len =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (len < 0)
        throw std::runtime_error("bad Base64 text");
    // EVP_DecodeBlock counts three bytes per quad even where '=' padding stands, so the trailing
    // '=' signs are subtracted: an 8-character text ending in "==" yields 6 and keeps 4 bytes.
    size_t pad = 0;
    if (!text.empty() && text.back() == '=')
        pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    out.resize(static_cast<size_t>(len) - pad);
    return out;
}

std::string UrlDecode(const std::string& text)
{
    std::string out;
    // A '%' is decoded only when two hex digits follow it; otherwise it is copied unchanged. So
    // "%4" stays "%4", while "%41" becomes one byte of value 0x41.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Compress(const std::string& bytes)
{
    // compressBound gives the worst-case size, and compress2 writes the real size back into size
    // for the resize.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("compression failed");
    out.resize(size);
    return out;
}

std::string Decompress(const std::string& bytes, size_t maxSize)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw std::runtime_error("inflate set-up failed");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char chunk[4096];
    int rc = Z_OK;
    // Inflates into a 4 KiB chunk on each round until the stream ends. A truncated or corrupt
    // stream makes inflate return an error code, and output that would pass maxSize is refused
    // before it is appended. inflateEnd runs on both paths, so the stream's memory is released
    // either way.
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if ((rc != Z_OK && rc != Z_STREAM_END) || out.size() + (sizeof chunk - zs.avail_out) > maxSize) {
            inflateEnd(&zs);
            throw std::runtime_error("bad or oversized zlib body");
        }
        out.append(chunk, sizeof chunk - zs.avail_out);
    }
    inflateEnd(&zs);
    return out;
}

uint32_t CrcRegister(const std::string& bytes)
{
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    // zlib's crc32 returns the complemented register, so complementing it again gives the raw
    // register that the envelope carries.
    return static_cast<uint32_t>(~crc);
}

std::string RandomBytes(size_t count)
{
    std::string out(count, '\0');
    // A zero count returns an empty string without calling RAND_bytes.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("no random bytes");
    return out;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        // High nibble first: the byte 0x3C becomes "3C".
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

} // namespace SrvCrypto
