/*
 * Holds a 1024-bit RSA key that the constructor generates and the destructor frees. PublicKeyDer
 * builds a minimal DER-like SEQUENCE by hand from the modulus and exponent. Decrypt works in the
 * client's byte order, which is reversed relative to OpenSSL's big-endian form.
 */
#include "SrvRsa.h"

#include <algorithm>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <stdexcept>

namespace {

// Short form below 0x80; otherwise 0x80 plus the count of big-endian length bytes, followed by
// those bytes. So 0x7F gives one byte, and 300 gives 82 01 2C.
std::string DerLength(size_t len)
{
    if (len < 0x80)
        return std::string(1, static_cast<char>(len));
    std::string bytes;
    while (len > 0) {
        bytes.insert(bytes.begin(), static_cast<char>(len & 0xFF));
        len >>= 8;
    }
    return std::string(1, static_cast<char>(0x80 | bytes.size())) + bytes;
}

// The magnitude of a BIGNUM, least-significant byte first.
std::string LsbFirst(const BIGNUM* bn)
{
    std::string be(static_cast<size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(be.data()));
    std::reverse(be.begin(), be.end());
    return be;
}

} // namespace

TSrvRsa::TSrvRsa() : m_key(EVP_RSA_gen(1024))
{
    if (!m_key)
        throw std::runtime_error("RSA key generation failed");
}

TSrvRsa::~TSrvRsa()
{
    EVP_PKEY_free(m_key);
}

std::string TSrvRsa::PublicKeyDer() const
{
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    if (EVP_PKEY_get_bn_param(m_key, OSSL_PKEY_PARAM_RSA_N, &n) != 1 ||
        EVP_PKEY_get_bn_param(m_key, OSSL_PKEY_PARAM_RSA_E, &e) != 1)
        throw std::runtime_error("RSA key parameters unavailable");
    std::string body;
    // Tag 0x02 marks each INTEGER and 0x30 the enclosing SEQUENCE; each magnitude goes in exactly
    // as LsbFirst returns it.
    for (const BIGNUM* bn : {n, e}) {
        const std::string content = LsbFirst(bn);
        body += '\x02' + DerLength(content.size()) + content;
    }
    BN_free(n);
    BN_free(e);
    return '\x30' + DerLength(body.size()) + body;
}

std::string TSrvRsa::Decrypt(const std::string& cipher) const
{
    // 128 bytes is the block size of a 1024-bit modulus. Under PKCS#1 v1.5 each block holds at
    // most 117 bytes of plain text, so a 256-byte payload yields two pieces joined in order.
    if (cipher.empty() || cipher.size() % 128 != 0)
        throw std::runtime_error("RSA payload is not whole 128-byte blocks");
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(m_key, nullptr),
                                                                    &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        throw std::runtime_error("RSA set-up failed");
    std::string plain;
    for (size_t at = 0; at < cipher.size(); at += 128) {
        std::string block = cipher.substr(at, 128);
        std::reverse(block.begin(), block.end());
        std::string piece(128, '\0');
        size_t len = piece.size();
        if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(piece.data()), &len,
                             reinterpret_cast<const unsigned char*>(block.data()), block.size()) != 1)
            throw std::runtime_error("RSA decryption failed");
        piece.resize(len);
        std::reverse(piece.begin(), piece.end());
        plain += piece;
    }
    return plain;
}
