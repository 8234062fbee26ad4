#pragma once

#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

// The server's own 1024-bit RSA key pair, made at start-up.
class TSrvRsa
{
public:
    TSrvRsa();
    ~TSrvRsa();

    // The public key as the -2 reply carries it: SEQUENCE { INTEGER modulus, INTEGER exponent }
    // with each integer's magnitude least-significant byte first.
    std::string PublicKeyDer() const;

    // Reverses each 128-byte block, decrypts it (PKCS#1 v1.5) and reverses the piece it holds.
    // Throws std::runtime_error for bad input.
    std::string Decrypt(const std::string& cipher) const;

private:
    EVP_PKEY* m_key = nullptr;
};
