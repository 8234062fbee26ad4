/*
 * Tests key blocks, claim check boxes and compile dates. A plain key block is a count byte, the
 * key bytes, fill bytes and a little-endian CRC32 of everything before it, sized to whole 16-byte
 * blocks; BuildKeyBlock encrypts each 16-byte block on its own. The claim tests check which claims
 * exclude each other and how key counters enable them. The last test checks how a key generator's
 * compile time becomes a date.
 */
#include "keys/ClaimBoxes.h"
#include "keys/KeyBlock.h"
#include "keys/KeyGenMessage.h"
#include "link/AesBlock.h"
#include "link/Crc32.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

const QByteArray kDeviceKeysKey = QByteArray::fromHex("B58E20F7C6134DA9E0725C3F9A81D46B");

// Fills with 0xA0, 0xA1 and onward, so the fill bytes are predictable and can be compared.
void CountingFill(QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA0 + i);
}

} // namespace

TEST(KeyBlock, SizesAndLayout)
{
    const struct
    {
        int keyBytes;
        qsizetype size;
        qsizetype fill;
    } cases[] = {{11, 16, 0}, {12, 32, 15}, {0, 16, 11}, {27, 32, 0}, {255, 272, 12}, {256, 272, 11}};
    for (const auto& c : cases) {
        QByteArray keyData(c.keyBytes, '\0');
        for (qsizetype i = 0; i < keyData.size(); ++i)
            keyData[i] = static_cast<char>(i + 1);
        const QByteArray plain = PlainKeyBlock(keyData, CountingFill);
        ASSERT_EQ(plain.size(), c.size) << c.keyBytes;
        EXPECT_EQ(static_cast<uint8_t>(plain[0]), c.keyBytes & 0xFF);
        EXPECT_EQ(plain.mid(1, c.keyBytes), keyData);
        QByteArray fill(c.fill, '\0');
        CountingFill(fill);
        EXPECT_EQ(plain.mid(1 + c.keyBytes, c.fill), fill);
        EXPECT_EQ(qFromLittleEndian<uint32_t>(plain.constData() + c.size - 4), Crc32(plain.left(c.size - 4)));
    }
}

TEST(KeyBlock, EachBlockEncryptedOnItsOwn)
{
    const QByteArray keyData(12, '\x5A');
    const QByteArray plain = PlainKeyBlock(keyData, CountingFill);
    QByteArray block = BuildKeyBlock(keyData, kDeviceKeysKey, CountingFill);
    ASSERT_EQ(block.size(), 32);
    const TAesKey key = AesKeyFromBytes(kDeviceKeysKey);
    // Each 16-byte block is decrypted separately with the same key, with no chaining between
    // blocks, and the result must equal the plain block.
    for (qsizetype at = 0; at < block.size(); at += 16)
        AesDecrypt(std::span<uint8_t, 16>(reinterpret_cast<uint8_t*>(block.data()) + at, 16), key);
    EXPECT_EQ(block, plain);
}

TEST(KeyBlock, RandomFillDiffersBetweenBlocks)
{
    // Without a fill function, the 11 fill bytes of an empty key are random, so two blocks differ.
    const QByteArray a = PlainKeyBlock(QByteArray());
    const QByteArray b = PlainKeyBlock(QByteArray());
    EXPECT_NE(a.mid(1, 11), b.mid(1, 11));
}

TEST(ClaimBoxes, ExclusionAndEnabling)
{
    TClaimBoxes boxes;
    // Flags gives one character per claim, in the order Sigfox, ABP pool, OTAA, Norv, ABP auto, as
    // the strings below show; Norv starts checked.
    EXPECT_EQ(boxes.Flags(), QStringLiteral("00010"));
    // Clicking Norv off leaves it checked.
    boxes.Click(TClaim::Norv, false);
    EXPECT_TRUE(boxes.Checked(TClaim::Norv));
    boxes.Click(TClaim::LoRaABPPool, true);
    boxes.Click(TClaim::Sigfox, true);
    EXPECT_EQ(boxes.Flags(), QStringLiteral("11010"));
    // OTAA, ABP pool and ABP auto exclude each other: checking one clears the others.
    boxes.Click(TClaim::LoRaOTAA, true);
    EXPECT_FALSE(boxes.Checked(TClaim::LoRaABPPool));
    EXPECT_EQ(boxes.Flags(), QStringLiteral("10110"));
    boxes.Click(TClaim::LoRaABPAuto, true);
    EXPECT_EQ(boxes.Flags(), QStringLiteral("10011"));
    boxes.Click(TClaim::LoRaABPAuto, false);
    EXPECT_EQ(boxes.Flags(), QStringLiteral("10010"));

    // A failed GetToolInfo leaves all counters 0: Sigfox, OTAA and ABP-pool are disabled, and a
    // disabled box claims nothing even when checked.
    boxes.Click(TClaim::LoRaOTAA, true);
    boxes.Enable(TKeyCounters{});
    EXPECT_FALSE(boxes.Enabled(TClaim::Sigfox));
    EXPECT_FALSE(boxes.Enabled(TClaim::LoRaOTAA));
    EXPECT_FALSE(boxes.Enabled(TClaim::LoRaABPPool));
    EXPECT_TRUE(boxes.Enabled(TClaim::Norv));
    EXPECT_TRUE(boxes.Enabled(TClaim::LoRaABPAuto));
    EXPECT_EQ(boxes.Flags(), QStringLiteral("00010"));

    TKeyCounters some;
    some.SFXAlowed = 2;
    some.SFXInUse = 1;
    some.LoRaOTAAAlowed = 1;
    some.LoRaOTAAInUse = 1;
    // Sigfox has one key left (2 allowed, 1 in use) and is enabled. OTAA has 1 allowed and 1 in
    // use, so it stays disabled.
    boxes.Enable(some);
    EXPECT_TRUE(boxes.Enabled(TClaim::Sigfox));
    EXPECT_FALSE(boxes.Enabled(TClaim::LoRaOTAA));
}

TEST(KeyGenMessage, CompileDate)
{
    // The time counts seconds from 2000-01-01 in a calendar of 31-day months and 12-month years.
    // For 0xFFFFFFFF, dividing by 60, 60 and 24 leaves 15 s, 28 min and 6 h over. The remaining
    // 49710 days are 1603 months and 17 days, so day 18. The 1603 months are 133 years and 7
    // months, so month 8 of 2133.
    EXPECT_EQ(CompileDateText(0), QStringLiteral("2000-01-01 00:00:00"));
    // 1 year, 2 months, 3 days, 4:05:06 in the generator's calendar.
    const uint32_t t = ((((1 * 12 + 2) * 31 + 3) * 24 + 4) * 60 + 5) * 60 + 6;
    EXPECT_EQ(CompileDateText(t), QStringLiteral("2001-03-04 04:05:06"));
    // The largest t.
    EXPECT_EQ(CompileDateText(0xFFFFFFFFu), QStringLiteral("2133-08-18 06:28:15"));
}
