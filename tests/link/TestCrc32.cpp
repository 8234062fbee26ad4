/*
 * Checks Crc32 against the standard check value and against zlib. It also checks that CrcUpdate
 * carries the register across calls, in the convention the envelope uses.
 */
#include "link/Crc32.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <zlib.h>

TEST(Crc32, CheckValues)
{
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(QByteArrayView()), 0u);

    // The envelope's convention: started at $FFFFFFFF, no final complement.
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : QByteArrayView("123456789"))
        CrcUpdate(crc, static_cast<uint8_t>(c));
    // 0x340BC6D9 is the complement of 0xCBF43926. Without the final complement, this is the same
    // computation.
    EXPECT_EQ(crc, 0x340BC6D9u);
}

TEST(Crc32, MatchesZlibOnRandomData)
{
    QRandomGenerator rng(2907);
    for (int round = 0; round < 500; ++round) {
        QByteArray data(rng.bounded(0, 3000), '\0');
        for (char& c : data)
            c = static_cast<char>(rng.bounded(256));
        const uint32_t expected =
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), data.size()));
        ASSERT_EQ(Crc32(data), expected) << "size " << data.size();

        // Feeding in two runs gives the same register as feeding at once.
        uint32_t split = 0xFFFFFFFFu;
        // The cut falls between 0 and size - 1. An empty array cuts at 0, which gives two empty
        // runs.
        const qsizetype cut = data.isEmpty() ? 0 : rng.bounded(int(data.size()));
        CrcUpdate(split, QByteArrayView(data).first(cut));
        CrcUpdate(split, QByteArrayView(data).sliced(cut));
        ASSERT_EQ(~split, expected);
    }
}
