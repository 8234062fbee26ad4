/*
 * Decrypts a key block with AES-128 under the given 16-byte key and checks it as the header
 * describes, turning the outcome into the simulator's one-line report. CheckKeyBlock refuses an
 * empty block, or one that is not a whole number of 16-byte blocks, before decrypting.
 * DecryptBlocks does the OpenSSL work with padding off, so on success the plaintext is exactly as
 * long as the ciphertext.
 */
#include "SimKeyBlock.h"

#include <memory>
#include <openssl/evp.h>
#include <zlib.h>

namespace {

// AES-128 in electronic code book mode, no padding: the blocks are independent.
bool DecryptBlocks(const QByteArray& in, const QByteArray& key, QByteArray& out)
{
    // The unique_ptr frees the context on every return path, the early failures included.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx || key.size() != 16)
        return false;
    // Room for one block more than the input, since EVP_DecryptUpdate may write up to the input
    // size plus a block.
    out.resize(in.size() + 16);
    int len = 0, tail = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_DecryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(in.constData()),
                          static_cast<int>(in.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), o + len, &tail) != 1)
        return false;
    // With padding off, len + tail equals in.size() on success.
    out.resize(len + tail);
    return true;
}

} // namespace

QString CheckKeyBlock(const QByteArray& block, const QByteArray& key)
{
    const QString bad = QStringLiteral("KEYBLOCK bad-crc");
    QByteArray plain;
    if (block.isEmpty() || block.size() % 16 != 0 || !DecryptBlocks(block, key, plain))
        return bad;
    // plain.size() is at least 16 here, so body is at least 12.
    const qsizetype body = plain.size() - 4;
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(plain.constData()), static_cast<uInt>(body)));
    uint32_t stored = 0;
    // Reads the last four bytes least significant first: stored bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i)
        stored = (stored << 8) | static_cast<uint8_t>(plain[body + i]);
    const int n = static_cast<uint8_t>(plain[0]);
    // Byte 0 plus n data bytes must fit before the CRC. With a 16-byte block, body is 12, so n =
    // 11 passes (12 > 12 is false) and n = 12 is refused.
    if (crc != stored || 1 + n > body)
        return bad;
    return QStringLiteral("KEYBLOCK ok n=%1 data=%2")
        .arg(n)
        .arg(QString::fromLatin1(plain.mid(1, n).toHex().toUpper()));
}
