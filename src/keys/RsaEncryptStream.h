#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Encrypts the whole stream under the key server's 1024-bit RSA public key (its DER form, see
// SvrRsaKey.h) and replaces the stream by the ciphertext: each 117-byte piece (the last may be
// shorter; an empty stream still gives one empty piece) is reversed, encrypted with PKCS#1 v1.5
// padding, and the 128-byte result reversed. Raises KvError for a bad key.
void RsaEncryptStream(QByteArray& stream, QByteArrayView key);
