/*
 * Encrypts a byte stream in place with the server's RSA public key through OpenSSL's EVP
 * interface. ParseSvrRsaKey supplies the modulus and exponent, which are built into an EVP_PKEY.
 * The stream is cut into 117-byte pieces; each piece is reversed, encrypted with PKCS#1 v1.5
 * padding into a 128-byte block, and the block is reversed again. The blocks are then
 * concatenated.
 */
#include "keys/RsaEncryptStream.h"

#include "framework/KvError.h"
#include "keys/SvrRsaKey.h"

#include <algorithm>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

namespace {

constexpr qsizetype kPieceSize = 117; // 128 - 11 bytes of PKCS#1 v1.5 padding
constexpr qsizetype kBlockSize = 128;

// A unique_ptr with the OpenSSL free function as a stateless deleter, so every owned object is
// freed on each exit path, Fail included.
template <typename T, void (*Free)(T*)>
using TOwned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

using TPkey = TOwned<EVP_PKEY, EVP_PKEY_free>;
using TPkeyCtx = TOwned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;

[[noreturn]] void Fail(const char* step)
{
    RaiseError(QStringLiteral("RSA encryption failed: %1").arg(QLatin1String(step)));
}

TPkey PublicKey(const TSvrRsaKey& key)
{
    // BN_bin2bn reads the bytes as a big-endian number; a null result is caught below together
    // with the other set-up failures.
    TOwned<BIGNUM, BN_free> n(BN_bin2bn(reinterpret_cast<const uint8_t*>(key.modulus.constData()),
                                        static_cast<int>(key.modulus.size()), nullptr));
    TOwned<BIGNUM, BN_free> e(BN_bin2bn(reinterpret_cast<const uint8_t*>(key.exponent.constData()),
                                        static_cast<int>(key.exponent.size()), nullptr));
    TOwned<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free> bld(OSSL_PARAM_BLD_new());
    if (!n || !e || !bld || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
        Fail("key parameters");
    TOwned<OSSL_PARAM, OSSL_PARAM_free> params(OSSL_PARAM_BLD_to_param(bld.get()));
    TPkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* raw = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        Fail("key");
    // Ownership of raw passes to the returned TPkey.
    return TPkey(raw);
}

} // namespace

void RsaEncryptStream(QByteArray& stream, QByteArrayView key)
{
    const TPkey pkey = PublicKey(ParseSvrRsaKey(key));
    TPkeyCtx ctx(EVP_PKEY_CTX_new(pkey.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        Fail("set-up");

    QByteArray out;
    qsizetype pos = 0;
    // The do-while runs at least once, so an empty stream still gives one 128-byte block of
    // encrypted padding.
    do {
        // mid returns what is left at the end; for example a 300-byte stream gives pieces of 117,
        // 117 and 66 bytes and 384 output bytes.
        QByteArray piece = stream.mid(pos, kPieceSize);
        pos += kPieceSize;
        // Each piece is reversed before encryption and each block after it, so both sides use the
        // opposite byte order to OpenSSL's big-endian one.
        std::reverse(piece.begin(), piece.end());
        QByteArray block(kBlockSize, '\0');
        size_t len = static_cast<size_t>(block.size());
        // The output must fill exactly 128 bytes, so a key of any other size fails here.
        if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<uint8_t*>(block.data()), &len,
                             reinterpret_cast<const uint8_t*>(piece.constData()),
                             static_cast<size_t>(piece.size())) != 1 ||
            len != static_cast<size_t>(kBlockSize))
            Fail("block");
        std::reverse(block.begin(), block.end());
        out += block;
    } while (pos < stream.size());
    // The stream is replaced only after every block succeeded; a Fail leaves it unchanged.
    stream = out;
}
