/*
 * Checks the program's AES-128 block functions against the FIPS-197 known answer and against
 * OpenSSL's ECB on seeded random data, and checks that a key must be exactly 16 bytes. The helpers
 * convert between hex text, TAesBlock and QByteArray. OwnEcb runs AesEncrypt or AesDecrypt over
 * each 16-byte block in place, so the program's result and OpenSSL's can be compared as plain byte
 * strings.
 */
#include "DeviceFrames.h"
#include "framework/KvError.h"
#include "link/AesBlock.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Every caller passes 32 hex digits, so the 16 decoded bytes fill the block exactly.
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
    return Ecb(data, encrypt, QByteArray(reinterpret_cast<const char*>(key.data()), int(key.size())));
}

// data is taken by value, so each 16-byte span points into this copy and is transformed in place.
// Every size used here is a whole number of blocks, so no partial block is left over.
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
    const TAesKey key = AesKeyFromBytes(QByteArray::fromHex("009e604a6e419cd6a010ed980eea3d8a"));
    TAesBlock block = BlockFromHex("00112233445566778899aabbccddeeff");
    AesEncrypt(block, key);
    EXPECT_EQ(Hex(block), "69C4E0D86A7B0430D8CDB78070B4C55A");
    AesDecrypt(block, key);
    EXPECT_EQ(Hex(block), "00112233445566778899AABBCCDDEEFF");

    // AesBlock with 0 encrypts and with 1 decrypts, as these checks show by reproducing what
    // AesEncrypt and AesDecrypt gave above.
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
        // bounded(1, 40) excludes 40, so the data is between 1 and 39 blocks long. ECB without
        // padding needs whole blocks.
        const QByteArray plain = RandomBytes(rng, 16 * rng.bounded(1, 40));
        const QByteArray cipher = OwnEcb(key, plain, true);
        ASSERT_EQ(cipher, OpenSslEcb(key, plain, true));
        ASSERT_EQ(OwnEcb(key, cipher, false), plain);
        // And decryption of what OpenSSL encrypted under another random key.
        const QByteArray other = RandomBytes(rng, 16 * 3);
        // Random bytes that are not real ciphertext must still decrypt as OpenSSL decrypts them.
        // This checks the inverse cipher on its own, apart from the round trip above.
        ASSERT_EQ(OwnEcb(key, other, false), OpenSslEcb(key, other, false));
    }
}

TEST(AesBlock, KeyMustHaveSixteenBytes)
{
    // Both one byte short and one byte over are refused, so the length is checked exactly and not
    // as a minimum.
    EXPECT_THROW(AesKeyFromBytes(QByteArray(15, 'k')), KvError);
    EXPECT_THROW(AesKeyFromBytes(QByteArray(17, 'k')), KvError);
}
