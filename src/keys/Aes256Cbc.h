#pragma once

#include <QByteArray>
#include <QByteArrayView>

// AES-256 in CBC mode over whole 16-byte blocks; padding is the caller's. key must be 32 bytes and
// iv 16 bytes; a wrong size or a partial block raises KvError.
QByteArray Aes256CbcEncrypt(QByteArrayView data, QByteArrayView key, QByteArrayView iv);
QByteArray Aes256CbcDecrypt(QByteArrayView data, QByteArrayView key, QByteArrayView iv);
