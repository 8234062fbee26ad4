#pragma once

#include <cstdint>
#include <string>

// The stream envelope both sides of SvrComm use: a 4-byte little-endian length L (content + 4),
// then ceil(L / 16) AES-128 blocks without chaining carrying the content and its CRC-32 register
// (not complemented, little-endian); the last block is filled with zeros.
std::string SealEnvelope(const std::string& content, const std::string& key);
// Throws std::runtime_error for a short or damaged envelope (checksum mismatch included).
std::string OpenEnvelope(const std::string& envelope, const std::string& key);

// Little-endian 32-bit integers.
std::string Le32(uint32_t v);
uint32_t ReadLe32(const std::string& bytes, size_t at);
