#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

// The key block the device firmware receives: n (key bytes, modulo 256), the key data, random
// fill up to 12 more than a multiple of 16, the standard CRC-32 of all that (little-endian); then
// each 16-byte block encrypted on its own with AES-128 under DeviceKeysKey.

// Fills its argument with random bytes; the default draws from OpenSSL's cryptographic source.
using TRandomFill = std::function<void(QByteArray&)>;
void CryptoRandomFill(QByteArray& bytes);

// The plain block, before encryption.
QByteArray PlainKeyBlock(QByteArrayView keyData, const TRandomFill& random = CryptoRandomFill);

// The encrypted block. deviceKeysKey must be 16 bytes (KvError otherwise).
QByteArray BuildKeyBlock(QByteArrayView keyData, QByteArrayView deviceKeysKey,
                         const TRandomFill& random = CryptoRandomFill);
