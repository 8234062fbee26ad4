#pragma once

#include <cstdint>
#include <string>

// The server side's primitives, on OpenSSL and zlib. Bytes travel as std::string. Every failure
// throws std::runtime_error.
namespace SrvCrypto {

// AES-256-CBC with PKCS#7 padding (checked when decrypting).
std::string Aes256CbcEncrypt(const std::string& plain, const std::string& key, const std::string& iv);
std::string Aes256CbcDecrypt(const std::string& cipher, const std::string& key, const std::string& iv);

// One AES-128 block, no chaining.
std::string Aes128Block(const std::string& block, const std::string& key, bool encrypt);

std::string Base64Encode(const std::string& bytes);
std::string Base64Decode(const std::string& text); // strict: whole quads only

// "%XX" and '+' of a query back to bytes.
std::string UrlDecode(const std::string& text);

// zlib streams; inflating stops at maxSize bytes.
std::string Compress(const std::string& bytes);
std::string Decompress(const std::string& bytes, size_t maxSize);

// zlib's CRC-32 register (started at $FFFFFFFF, not complemented) over bytes.
uint32_t CrcRegister(const std::string& bytes);

std::string RandomBytes(size_t count);
std::string Hex(const std::string& bytes); // upper case

} // namespace SrvCrypto
