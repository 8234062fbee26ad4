/*
 * Encrypts and decrypts AES-256-CBC with the OpenSSL EVP interface, both directions sharing Run,
 * which differs only by the direction flag. Padding is off, so the data must already be whole
 * 16-byte blocks and the output has the same length as the input. Key and IV sizes and block
 * alignment are checked before any OpenSSL call, and every OpenSSL failure is reported through
 * RaiseError.
 */
#include "keys/Aes256Cbc.h"

#include "framework/KvError.h"

#include <memory>
#include <openssl/evp.h>

namespace {

QByteArray Run(QByteArrayView data, QByteArrayView key, QByteArrayView iv, bool encrypt)
{
    if (key.size() != 32 || iv.size() != 16)
        RaiseError(QStringLiteral("AES-256 needs a 32-byte key and a 16-byte IV"));
    // With padding off, 33 bytes are rejected while 0 bytes pass and give an empty result.
    if (data.size() % 16 != 0)
        RaiseError(QStringLiteral("AES-256-CBC data is not a whole number of blocks"));
    // The unique_ptr frees the context whenever Run leaves, on success or error.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, reinterpret_cast<const uint8_t*>(key.data()),
                          reinterpret_cast<const uint8_t*>(iv.data()), encrypt ? 1 : 0) != 1)
        RaiseError(QStringLiteral("AES-256-CBC cannot be set up"));
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);

    // Sixteen spare bytes give room beyond the input; the result is cut back to len + tail, so 32
    // bytes in give 32 out.
    QByteArray out(data.size() + 16, '\0');
    int len = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<uint8_t*>(out.data()), &len,
                         reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<uint8_t*>(out.data()) + len, &tail) != 1)
        RaiseError(QStringLiteral("AES-256-CBC failed"));
    out.resize(len + tail);
    return out;
}

} // namespace

QByteArray Aes256CbcEncrypt(QByteArrayView data, QByteArrayView key, QByteArrayView iv)
{
    return Run(data, key, iv, true);
}

QByteArray Aes256CbcDecrypt(QByteArrayView data, QByteArrayView key, QByteArrayView iv)
{
    return Run(data, key, iv, false);
}
