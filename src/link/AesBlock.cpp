/*
 * Implements AES-128 on single 16-byte blocks. The S-box and its inverse are computed at compile
 * time from GF(2^8) inversion and the affine map. Encryption derives each round key in place as it
 * goes. Decryption first runs the key schedule forward to the last round key, then steps it back
 * one round at a time. AesBlock copies block and key into local state, runs one direction and
 * writes the state back.
 */
#include "link/AesBlock.h"

#include "framework/KvError.h"

#include <algorithm>

namespace {

// Multiplies by x in GF(2^8): shift left, and when the top bit falls out reduce by
// x^8+x^4+x^3+x+1, whose low byte is 0x1B.
constexpr uint8_t XTime(uint8_t a)
{
    return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00));
}

constexpr uint8_t GfMul(uint8_t a, uint8_t b)
{
    uint8_t p = 0;
    while (b) {
        if (b & 1)
            p ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return p;
}

// The multiplicative inverse as a^254 (0 maps to 0).
constexpr uint8_t GfInverse(uint8_t a)
{
    uint8_t result = 1;
    uint8_t base = a;
    // Square-and-multiply over the bits of 254; since every nonzero a has a^255 = 1, a^254 is its
    // inverse.
    for (int e = 254; e; e >>= 1) {
        if (e & 1)
            result = GfMul(result, base);
        base = GfMul(base, base);
    }
    return a ? result : 0;
}

constexpr uint8_t Rotl8(uint8_t v, int n)
{
    return static_cast<uint8_t>((v << n) | (v >> (8 - n)));
}

struct TSBoxes
{
    std::array<uint8_t, 256> s{};
    std::array<uint8_t, 256> inv{};
};

// The standard S-box (inverse in GF(2^8), then the affine map) and its inverse.
constexpr TSBoxes MakeSBoxes()
{
    TSBoxes boxes;
    for (int x = 0; x < 256; ++x) {
        const uint8_t b = GfInverse(static_cast<uint8_t>(x));
        // The affine map b ^ rotl(b,1..4) ^ 0x63; for x = 0 the inverse is 0, so S[0] is 0x63, as
        // the static_assert checks.
        const auto v = static_cast<uint8_t>(b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63);
        boxes.s[x] = v;
        boxes.inv[v] = static_cast<uint8_t>(x);
    }
    return boxes;
}

constexpr TSBoxes kBoxes = MakeSBoxes();
constexpr const std::array<uint8_t, 256>& S = kBoxes.s;
constexpr const std::array<uint8_t, 256>& InvS = kBoxes.inv;
static_assert(S[0x00] == 0x63 && S[0x53] == 0xED && InvS[0x63] == 0x00);

// Successive doublings by XTime, where 0x80 doubles to 0x1B; entry r is used when deriving round
// key r+1.
constexpr std::array<uint8_t, 10> kRcon = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

using TState = std::array<uint8_t, 16>;

// The first word of the next round key from the last word of this one.
void KeyStepFirstWord(TState& w, uint8_t rc)
{
    // RotWord and SubWord of the last word (bytes 13, 14, 15, 12) plus the round constant. It only
    // XORs into w[0..3] while reading w[12..15], so applying it again with the same last word
    // undoes it.
    w[0] = static_cast<uint8_t>(S[w[13]] ^ w[0] ^ rc);
    w[1] ^= S[w[14]];
    w[2] ^= S[w[15]];
    w[3] ^= S[w[12]];
}

void NextRoundKey(TState& w, uint8_t rc)
{
    KeyStepFirstWord(w, rc);
    for (int i = 4; i < 16; ++i)
        w[i] ^= w[i - 4];
}

void PreviousRoundKey(TState& w, uint8_t rc)
{
    // Top down, so each w[i-4] is still the newer value and newer w[i] ^ newer w[i-4] gives the
    // older w[i]. Only after this is w[12..15] the older last word KeyStepFirstWord needs.
    for (int i = 15; i >= 4; --i)
        w[i] ^= w[i - 4];
    KeyStepFirstWord(w, rc);
}

// Bytes are column by column: s[4j + row].
void ShiftRows(TState& s)
{
    const TState t = s;
    for (int j = 0; j < 4; ++j)
        for (int row = 1; row < 4; ++row)
            s[4 * j + row] = t[4 * ((j + row) % 4) + row];
}

void InvShiftRows(TState& s)
{
    const TState t = s;
    for (int j = 0; j < 4; ++j)
        for (int row = 1; row < 4; ++row)
            s[4 * ((j + row) % 4) + row] = t[4 * j + row];
}

void MixColumns(TState& s)
{
    for (int j = 0; j < 4; ++j) {
        uint8_t* c = &s[4 * j];
        const uint8_t t = c[0] ^ c[1] ^ c[2] ^ c[3];
        const uint8_t u = c[0];
        // With t the XOR of all four bytes, c0 ^ t ^ 2(c0^c1) is 2c0 ^ 3c1 ^ c2 ^ c3. u keeps the
        // original c0, because c[0] is overwritten before c[3] needs it.
        c[0] ^= t ^ XTime(c[0] ^ c[1]);
        c[1] ^= t ^ XTime(c[1] ^ c[2]);
        c[2] ^= t ^ XTime(c[2] ^ c[3]);
        c[3] ^= t ^ XTime(c[3] ^ u);
    }
}

// The inverse mixing as a small correction followed by the forward mixing.
void InvMixColumns(TState& s)
{
    for (int j = 0; j < 4; ++j) {
        uint8_t* c = &s[4 * j];
        // Adds 4(c0^c2) and 4(c1^c3), each a product by 4 from two XTime calls, which turns the
        // following forward matrix into the inverse one.
        const uint8_t a = XTime(XTime(c[0] ^ c[2]));
        const uint8_t b = XTime(XTime(c[1] ^ c[3]));
        c[0] ^= a;
        c[2] ^= a;
        c[1] ^= b;
        c[3] ^= b;
    }
    MixColumns(s);
}

void Encrypt(TState& s, TState& w)
{
    for (int r = 0; r < 10; ++r) {
        for (int i = 0; i < 16; ++i)
            s[i] = S[s[i] ^ w[i]];
        ShiftRows(s);
        if (r < 9)
            MixColumns(s);
        NextRoundKey(w, kRcon[r]);
    }
    for (int i = 0; i < 16; ++i)
        s[i] ^= w[i];
}

void Decrypt(TState& s, TState& w)
{
    for (int r = 0; r < 10; ++r)
        NextRoundKey(w, kRcon[r]);
    for (int i = 0; i < 16; ++i)
        s[i] ^= w[i];
    for (int r = 0; r < 10; ++r) {
        // Steps w back to round key 9 - r, then undoes the round in reverse order. InvMixColumns
        // is skipped at r = 0 because the tenth encryption round had none.
        PreviousRoundKey(w, kRcon[9 - r]);
        if (r > 0)
            InvMixColumns(s);
        InvShiftRows(s);
        for (int i = 0; i < 16; ++i)
            s[i] = InvS[s[i]] ^ w[i];
    }
}

} // namespace

void AesBlock(std::span<uint8_t, 16> block, std::span<const uint8_t, 16> key, uint8_t dir)
{
    TState s;
    TState w;
    // Block and key are read in full before anything is written, and only the local copy w
    // changes, so the caller's key stays as it was.
    std::copy(block.begin(), block.end(), s.begin());
    std::copy(key.begin(), key.end(), w.begin());
    if (dir == 0)
        Encrypt(s, w);
    else
        Decrypt(s, w);
    std::copy(s.begin(), s.end(), block.begin());
}

void AesEncrypt(std::span<uint8_t, 16> block, std::span<const uint8_t, 16> key)
{
    AesBlock(block, key, 0);
}

void AesDecrypt(std::span<uint8_t, 16> block, std::span<const uint8_t, 16> key)
{
    AesBlock(block, key, 1);
}

TAesKey AesKeyFromBytes(QByteArrayView bytes)
{
    if (bytes.size() != 16)
        RaiseError(QStringLiteral("An AES-128 key has 16 bytes, not %1").arg(bytes.size()));
    TAesKey key;
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}
