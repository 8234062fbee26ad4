/*
 * Checks the envelope that AesEncryptStream writes and AesDecryptStream reads. It is a
 * little-endian 32-bit length field, then AES blocks holding the content, a CRC register and zero
 * fill. The tests pin the size arithmetic, the plaintext layout and round trips. They also pin how
 * decryption fails on damaged data, a wrong key or a bad length field, and that a bad length
 * leaves the stream unchanged. DecryptError turns a thrown KvError into its message, so the cases
 * can be compared by their text.
 */
#include "framework/KvError.h"
#include "link/AesStream.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>
#include <limits>
#include <zlib.h>

namespace {

const TAesKey kKey = AesKeyFromBytes(QByteArray::fromHex("2B96DC16D895EAC5D16AA9E46EF442DD"));

QByteArray RandomBytes(QRandomGenerator& rng, qsizetype size)
{
    QByteArray data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(rng.bounded(256));
    return data;
}

// Reads the first four bytes as a signed little-endian length. The caller must pass at least four
// bytes.
int32_t LengthField(const QByteArray& envelope)
{
    return qFromLittleEndian<int32_t>(envelope.constData());
}

// Overwrites only the length field of a copy and leaves the blocks as they were. This builds
// envelopes whose length disagrees with their data.
QByteArray WithLengthField(QByteArray envelope, int32_t length)
{
    qToLittleEndian(length, envelope.data());
    return envelope;
}

// The message of the error that decrypting stream raises ("" when none).
QString DecryptError(QByteArray& stream)
{
    try {
        AesDecryptStream(stream, kKey);
    } catch (const KvError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(AesStream, EnvelopeSizes)
{
    struct Case
    {
        qsizetype content;
        int32_t length;
        qsizetype envelope;
    };
    // The length is content + 4 for the register, and the envelope is 4 + that length rounded up
    // to 16. For example, 13 bytes give 17, which rounds to 32, so 36 in all; 12 bytes give 16,
    // one block, so 20. Empty content still gets one block for its register.
    for (const Case& c :
         {Case{0, 4, 20}, Case{12, 16, 20}, Case{13, 17, 36}, Case{28, 32, 36}, Case{29, 33, 52}}) {
        QByteArray stream(c.content, 'x');
        AesEncryptStream(stream, kKey);
        EXPECT_EQ(LengthField(stream), c.length) << c.content;
        EXPECT_EQ(stream.size(), c.envelope) << c.content;
    }
}

// Each block is the plaintext under ECB: content, then the CRC register without its final
// complement (the one's complement of zlib's CRC-32), then zero fill.
TEST(AesStream, LayoutIsContentRegisterAndZeroFill)
{
    const QByteArray content("KV2907 envelope!!");
    QByteArray stream = content;
    AesEncryptStream(stream, kKey);
    ASSERT_EQ(stream.size(), 4 + 32);
    QByteArray blocks = stream.mid(4);
    for (qsizetype k = 0; k < blocks.size(); k += 16)
        AesDecrypt(std::span<uint8_t, 16>(reinterpret_cast<uint8_t*>(blocks.data()) + k, 16), kKey);

    const auto zlibCrc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.constData()), content.size()));
    QByteArray expected = content;
    expected.append(4, '\0');
    qToLittleEndian(~zlibCrc, expected.data() + content.size());
    // 17 content bytes plus 4 register bytes make 21, so 11 zero bytes fill out the second block
    // to 32.
    expected.append(32 - expected.size(), '\0');
    EXPECT_EQ(blocks, expected);
}

TEST(AesStream, RoundTripsRandomContent)
{
    QRandomGenerator rng(17);
    for (int round = 0; round < 200; ++round) {
        const QByteArray content = RandomBytes(rng, rng.bounded(0, 600));
        QByteArray stream = content;
        AesEncryptStream(stream, kKey);
        AesDecryptStream(stream, kKey);
        // Random sizes from 0 to 599 vary where the register and the fill fall within the last
        // block.
        ASSERT_EQ(stream, content);
    }
}

TEST(AesStream, DamageGivesWrongCrcWithDecryptedBytesKept)
{
    QByteArray stream("twenty bytes of text");
    AesEncryptStream(stream, kKey);
    // Flips one bit in the first cipher block. ECB garbles that whole block on decryption, so the
    // register no longer matches.
    stream[4 + 3] = static_cast<char>(stream[4 + 3] ^ 0x10);
    EXPECT_EQ(DecryptError(stream), "AES Decrypting error: Wrong CRC");
    EXPECT_EQ(stream.size(), 20); // the (damaged) content, as decrypted

    QByteArray other("secret");
    AesEncryptStream(other, kKey);
    const TAesKey wrongKey = AesKeyFromBytes(QByteArray(16, '\x01'));
    // Only some KvError is required here, not a particular message.
    EXPECT_THROW(AesDecryptStream(other, wrongKey), KvError);
}

TEST(AesStream, BadLengthFieldFailsAndKeepsStream)
{
    QByteArray good("0123456789abcdef0123"); // L = 24, two blocks
    AesEncryptStream(good, kKey);
    ASSERT_EQ(good.size(), 36);

    struct Case
    {
        const char* name;
        QByteArray stream;
        const char* reason;
    };
    // Each reason is a fragment of the message. The truncated case keeps L = 24, which needs two
    // blocks (32 bytes) while only 26 follow, so the length is checked after rounding up to whole
    // blocks. Zero, three and every negative value fall under the minimum of 4.
    const Case cases[] = {
        {"empty", QByteArray(), "too few for its length field"},
        {"three bytes", QByteArray(3, '\0'), "too few for its length field"},
        {"zero", WithLengthField(good, 0), "below 4"},
        {"three", WithLengthField(good, 3), "below 4"},
        {"minus one", WithLengthField(good, -1), "below 4"},
        {"most negative", WithLengthField(good, std::numeric_limits<int32_t>::min()), "below 4"},
        {"one block too many", WithLengthField(good, 33), "only 32 follow"},
        {"largest", WithLengthField(good, std::numeric_limits<int32_t>::max()), "only 32 follow"},
        {"truncated", good.left(30), "only 26 follow"},
    };
    for (const Case& c : cases) {
        QByteArray stream = c.stream;
        const QString error = DecryptError(stream);
        EXPECT_TRUE(error.startsWith("AES Decrypting error: ")) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << c.name << ": " << error.toStdString();
        // Every failure here leaves the input untouched. A CRC failure, by contrast, keeps the
        // decrypted content.
        EXPECT_EQ(stream, c.stream) << c.name;
    }
}

// A length field of exactly 4 carries an empty content; more bytes after the blocks are ignored.
TEST(AesStream, EmptyContentAndTrailingBytes)
{
    QByteArray stream;
    AesEncryptStream(stream, kKey);
    stream.append("trailing");
    AesDecryptStream(stream, kKey);
    EXPECT_TRUE(stream.isEmpty());
}
