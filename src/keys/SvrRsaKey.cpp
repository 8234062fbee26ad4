/*
 * Parses the key server's DER public key into big-endian modulus and exponent magnitudes.
 * ReadHeader checks a tag and a short or one-to-two-byte long length. ReadInteger turns
 * least-significant-first content into a trimmed big-endian magnitude. ParseSvrRsaKey reads the
 * outer SEQUENCE, reads both INTEGERs inside it, and checks their sizes.
 */
#include "keys/SvrRsaKey.h"

#include "framework/KvError.h"

#include <algorithm>

namespace {

[[noreturn]] void BadKey(const QString& why)
{
    RaiseError(QStringLiteral("Invalid RSA key: ") + why);
}

// Reads one tag-length header at pos and returns the content length; pos moves to the content.
qsizetype ReadHeader(QByteArrayView der, qsizetype& pos, uint8_t tag)
{
    // A header needs at least a tag byte and a length byte.
    if (pos + 2 > der.size())
        BadKey(QStringLiteral("truncated"));
    if (static_cast<uint8_t>(der[pos]) != tag)
        BadKey(QStringLiteral("unexpected tag"));
    const auto first = static_cast<uint8_t>(der[pos + 1]);
    pos += 2;
    qsizetype len = first;
    if (first & 0x80) {
        const int count = first & 0x7F;
        // Keys are capped at 4097 bytes, so two length bytes always suffice.
        if (count == 0 || count > 2 || pos + count > der.size())
            BadKey(QStringLiteral("bad length"));
        len = 0;
        for (int i = 0; i < count; ++i)
            len = len * 256 + static_cast<uint8_t>(der[pos++]);
    }
    // Written as len > size - pos so that a large len cannot overflow the sum.
    if (len > der.size() - pos)
        BadKey(QStringLiteral("length beyond the data"));
    return len;
}

QByteArray ReadInteger(QByteArrayView der, qsizetype& pos)
{
    const qsizetype len = ReadHeader(der, pos, 0x02);
    if (len == 0)
        BadKey(QStringLiteral("empty integer"));
    QByteArray content(der.data() + pos, len);
    pos += len;
    // Only the zero before a byte above 0x80 is dropped. For example, content 00 81 loses the 00,
    // while 00 80 keeps it.
    if (content.size() >= 2 && content[0] == 0 && static_cast<uint8_t>(content[1]) > 0x80)
        content.remove(0, 1);
    // After the reversal the most significant byte comes first, which is where leading zeros are
    // trimmed.
    std::reverse(content.begin(), content.end());
    // Zeros above the most significant byte carry no value.
    qsizetype zeros = 0;
    // Stops one byte short, so an all-zero integer keeps a single zero byte.
    while (zeros < content.size() - 1 && content[zeros] == 0)
        ++zeros;
    content.remove(0, zeros);
    return content;
}

} // namespace

TSvrRsaKey ParseSvrRsaKey(QByteArrayView der)
{
    if (der.size() > kMaxSvrRsaKeySize)
        BadKey(QStringLiteral("larger than %1 bytes").arg(kMaxSvrRsaKeySize));
    qsizetype pos = 0;
    const qsizetype seqLen = ReadHeader(der, pos, 0x30);
    // Both integers are read within the SEQUENCE content, so bytes after the SEQUENCE are ignored.
    const QByteArrayView seq = der.sliced(pos, seqLen);
    qsizetype inner = 0;
    TSvrRsaKey key;
    key.modulus = ReadInteger(seq, inner);
    key.exponent = ReadInteger(seq, inner);
    // 128 bytes with the top bit set means exactly 1024 bits.
    if (key.modulus.size() != 128 || static_cast<uint8_t>(key.modulus[0]) < 0x80)
        BadKey(QStringLiteral("not a 1024-bit modulus"));
    // Rejects the single-byte exponents 0, 1 and 2.
    if (key.exponent.size() == 1 && static_cast<uint8_t>(key.exponent[0]) < 3)
        BadKey(QStringLiteral("bad exponent"));
    return key;
}
