#include "AesBlock.h"
#include "KvError.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>

namespace {

TAesBlock BlockFromHex(const char* hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    TAesBlock block;
    std::copy(bytes.begin(), bytes.end(), block.begin());
    return block;
}

QByteArray Hex(const TAesBlock& block)
{
    return QByteArray(reinterpret_cast<const char*>(block.data()), 16).toHex().toUpper();
}

// OpenSSL's AES-128-ECB without padding, as the reference.
QByteArray OpenSslEcb(const TAesKey& key, const QByteArray& data, bool encrypt)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    EXPECT_EQ(EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0),
              1);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray out(data.size() + 16, '\0');
    int len = 0, tail = 0;
    EXPECT_EQ(EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                               reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())),
              1);
    EXPECT_EQ(EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &tail), 1);
    out.truncate(len + tail);
    return out;
}

QByteArray OwnEcb(const TAesKey& key, QByteArray data, bool encrypt)
{
    for (qsizetype k = 0; k < data.size(); k += 16) {
        std::span<uint8_t, 16> block(reinterpret_cast<uint8_t*>(data.data()) + k, 16);
        if (encrypt)
            AesEncrypt(block, key);
        else
            AesDecrypt(block, key);
    }
    return data;
}

QByteArray RandomBytes(QRandomGenerator& rng, qsizetype size)
{
    QByteArray data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(rng.bounded(256));
    return data;
}

} // namespace

// FIPS-197 appendix C.1.
TEST(AesBlock, Fips197Vector)
{
    const TAesKey key = AesKeyFromBytes(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    TAesBlock block = BlockFromHex("00112233445566778899aabbccddeeff");
    AesEncrypt(block, key);
    EXPECT_EQ(Hex(block), "69C4E0D86A7B0430D8CDB78070B4C55A");
    AesDecrypt(block, key);
    EXPECT_EQ(Hex(block), "00112233445566778899AABBCCDDEEFF");

    AesBlock(block, key, 0);
    EXPECT_EQ(Hex(block), "69C4E0D86A7B0430D8CDB78070B4C55A");
    AesBlock(block, key, 1);
    EXPECT_EQ(Hex(block), "00112233445566778899AABBCCDDEEFF");
}

TEST(AesBlock, MatchesOpenSslEcbOnRandomData)
{
    QRandomGenerator rng(4242);
    for (int round = 0; round < 200; ++round) {
        const TAesKey key = AesKeyFromBytes(RandomBytes(rng, 16));
        const QByteArray plain = RandomBytes(rng, 16 * rng.bounded(1, 40));
        const QByteArray cipher = OwnEcb(key, plain, true);
        ASSERT_EQ(cipher, OpenSslEcb(key, plain, true));
        ASSERT_EQ(OwnEcb(key, cipher, false), plain);
        // And decryption of what OpenSSL encrypted under another random key.
        const QByteArray other = RandomBytes(rng, 16 * 3);
        ASSERT_EQ(OwnEcb(key, other, false), OpenSslEcb(key, other, false));
    }
}

TEST(AesBlock, KeyMustHaveSixteenBytes)
{
    EXPECT_THROW(AesKeyFromBytes(QByteArray(15, 'k')), KvError);
    EXPECT_THROW(AesKeyFromBytes(QByteArray(17, 'k')), KvError);
}
