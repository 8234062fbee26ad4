/*
 * Builds the device key block. PlainKeyBlock lays out the length byte, key data, random fill and
 * CRC-32; BuildKeyBlock encrypts that plain block in place, each 16-byte block on its own with AES
 * under the given key.
 */
#include "keys/KeyBlock.h"

#include "framework/KvError.h"
#include "link/AesBlock.h"
#include "link/Crc32.h"

#include <QtEndian>
#include <openssl/rand.h>
#include <span>

void CryptoRandomFill(QByteArray& bytes)
{
    // An empty fill makes no OpenSSL call.
    if (!bytes.isEmpty() &&
        RAND_bytes(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size())) != 1)
        RaiseError(QStringLiteral("No random bytes for the key block"));
}

QByteArray PlainKeyBlock(QByteArrayView keyData, const TRandomFill& random)
{
    QByteArray block(1, static_cast<char>(keyData.size() & 0xFF));
    block += keyData;
    // Fill so that the CRC ends the block on a 16-byte boundary.
    QByteArray fill((12 - block.size() % 16 + 16) % 16, '\0');
    random(fill);
    block += fill;
    char crc[4];
    qToLittleEndian(Crc32(block), crc);
    block.append(crc, 4);
    return block;
}

QByteArray BuildKeyBlock(QByteArrayView keyData, QByteArrayView deviceKeysKey, const TRandomFill& random)
{
    const TAesKey key = AesKeyFromBytes(deviceKeysKey);
    QByteArray block = PlainKeyBlock(keyData, random);
    // The plain block length is always a multiple of 16, so each step encrypts one whole block.
    for (qsizetype at = 0; at < block.size(); at += 16)
        AesEncrypt(std::span<uint8_t, 16>(reinterpret_cast<uint8_t*>(block.data()) + at, 16), key);
    return block;
}
