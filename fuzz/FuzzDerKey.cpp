// The key server's RSA public key as its -2 reply carries it: the DER reader (tags, short and long
// lengths, the integers' byte order and leading zeros, the modulus size), and a key it accepts
// encrypting a request as the SvrComm channel does.

#include "FuzzEnv.h"
#include "framework/KvError.h"
#include "keys/RsaEncryptStream.h"
#include "keys/SvrRsaKey.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnv::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray der = FuzzEnv::Bytes(data, size);
    try {
        const TSvrRsaKey key = ParseSvrRsaKey(der);
        FuzzEnv::Require(key.modulus.size() == 128 && !key.exponent.isEmpty(),
                         "a 1024-bit modulus and an exponent");
    } catch (const KvError&) {
        return 0;
    }
    QByteArray stream = QByteArrayLiteral("\x03\x00\x00\x00request");
    try {
        RsaEncryptStream(stream, der);
        FuzzEnv::Require(stream.size() == 128, "one piece, one 128-byte block");
    } catch (const KvError&) {
        // The reader's key that the cipher refuses (an even exponent, say): an error, not a crash.
    }
    return 0;
}
