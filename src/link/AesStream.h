#pragma once

#include "link/AesBlock.h"

#include <QByteArray>

// The stream envelope of the key-server client: a 4-byte little-endian signed length L, then
// ceil(L / 16) AES-128 blocks (no chaining) carrying the content and its 4-byte CRC register
// (started at $FFFFFFFF, not complemented, little-endian), so L = content size + 4. The last
// block is filled up with zero bytes before encryption.

// Replaces stream by its envelope. Failures raise KvError "AES Encrypting error: " + reason.
void AesEncryptStream(QByteArray& stream, const TAesKey& key);

// Replaces an envelope by its content. Failures raise KvError "AES Decrypting error: " + reason.
// A length field below 4, or one that claims more blocks than follow it, leaves stream as it
// was; a checksum mismatch ("Wrong CRC") leaves the decrypted content in stream.
void AesDecryptStream(QByteArray& stream, const TAesKey& key);
