#pragma once

#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <span>

// AES-128 (FIPS-197) on one 16-byte block at a time, without chaining; callers split their data
// into blocks themselves. No expanded key is kept: each round key is derived from the previous
// one when it is needed. Re-entrant.

using TAesKey = std::array<uint8_t, 16>;
using TAesBlock = std::array<uint8_t, 16>;

// In place: dir 0 encrypts, any other value decrypts.
void AesBlock(std::span<uint8_t, 16> block, std::span<const uint8_t, 16> key, uint8_t dir);
void AesEncrypt(std::span<uint8_t, 16> block, std::span<const uint8_t, 16> key);
void AesDecrypt(std::span<uint8_t, 16> block, std::span<const uint8_t, 16> key);

// The key held in 16 bytes; raises KvError for any other size.
TAesKey AesKeyFromBytes(QByteArrayView bytes);
