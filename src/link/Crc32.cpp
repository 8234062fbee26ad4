#include "link/Crc32.h"

#include <array>

namespace {

// Entry i is the register after four reflected shift steps from i; entry 8 is the reflected
// generator polynomial.
constexpr std::array<uint32_t, 16> MakeTable()
{
    constexpr uint32_t reflectedPoly = 0xEDB88320u;
    std::array<uint32_t, 16> table{};
    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t r = i;
        for (int step = 0; step < 4; ++step)
            r = (r & 1u) ? (r >> 1) ^ reflectedPoly : r >> 1;
        table[i] = r;
    }
    return table;
}

constexpr std::array<uint32_t, 16> kTable = MakeTable();
static_assert(kTable[0] == 0 && kTable[8] == 0xEDB88320u);

} // namespace

void CrcUpdate(uint32_t& crc, uint8_t b)
{
    crc = kTable[(crc ^ b) & 0xFu] ^ (crc >> 4);
    crc = kTable[(crc ^ (b >> 4)) & 0xFu] ^ (crc >> 4);
}

void CrcUpdate(uint32_t& crc, QByteArrayView data)
{
    for (const char c : data)
        CrcUpdate(crc, static_cast<uint8_t>(c));
}

uint32_t Crc32(QByteArrayView data)
{
    uint32_t crc = 0xFFFFFFFFu;
    CrcUpdate(crc, data);
    return ~crc;
}
