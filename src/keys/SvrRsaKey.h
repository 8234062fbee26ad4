#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The key server's RSA public key as its -2 reply carries it: a DER SEQUENCE of two INTEGERs
// (modulus, then public exponent) whose content bytes hold the magnitude least-significant byte
// first; one leading zero content byte is dropped when the byte after it is above 0x80.
struct TSvrRsaKey
{
    QByteArray modulus;  // big-endian magnitude
    QByteArray exponent; // big-endian magnitude
};

inline constexpr qsizetype kMaxSvrRsaKeySize = 4097;

// Raises KvError for a key over 4097 bytes, bad tags or lengths, or a modulus that is not 1024 bits.
TSvrRsaKey ParseSvrRsaKey(QByteArrayView der);
