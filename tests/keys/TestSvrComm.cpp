/*
 * Tests the server key and message code against OpenSSL and hand-built inputs: DER parsing of the
 * server's RSA key, RSA block encryption, request body layout and sizes, reply decoding and its
 * error messages, and the HTTP exchange with its log lines. The helpers build DER by hand and flip
 * byte order, because the server stores integers least-significant-first while OpenSSL works
 * big-endian. One key pair is generated lazily and shared by every test, and replies are built the
 * way the reader expects to unpack them.
 */
#include "framework/KvError.h"
#include "framework/ZStream.h"
#include "keys/RsaEncryptStream.h"
#include "keys/SvrCommExchange.h"
#include "keys/SvrRsaKey.h"
#include "link/AesStream.h"

#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace {

// Takes its argument by value and reverses the copy, converting between OpenSSL's big-endian order
// and the server's least-significant-first order in either direction.
QByteArray Reversed(QByteArray b)
{
    std::reverse(b.begin(), b.end());
    return b;
}

// Below 0x80 the length is a single byte; otherwise it is 0x80 plus the count of big-endian length
// bytes, followed by those bytes, so 300 (0x12C) becomes 82 01 2C.
QByteArray DerLength(qsizetype len)
{
    if (len < 0x80)
        return QByteArray(1, static_cast<char>(len));
    QByteArray bytes;
    for (; len > 0; len >>= 8)
        bytes.prepend(static_cast<char>(len & 0xFF));
    return QByteArray(1, static_cast<char>(0x80 | bytes.size())) + bytes;
}

// Contents go in unchanged with no sign byte added, so tests can place leading zeros exactly where
// they want them.
QByteArray DerInteger(const QByteArray& content)
{
    return QByteArray(1, '\x02') + DerLength(content.size()) + content;
}

QByteArray DerSequence(const QByteArray& body)
{
    return QByteArray(1, '\x30') + DerLength(body.size()) + body;
}

// A 1024-bit key pair of OpenSSL's, and its public half in the server's least-significant-first form.
struct TTestRsa
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_RSA_gen(1024), &EVP_PKEY_free};

    QByteArray Magnitude(const char* name) const
    {
        BIGNUM* bn = nullptr;
        EVP_PKEY_get_bn_param(key.get(), name, &bn);
        QByteArray be(BN_num_bytes(bn), '\0');
        BN_bn2bin(bn, reinterpret_cast<uint8_t*>(be.data()));
        BN_free(bn);
        return be;
    }
    // Both magnitudes are reversed before wrapping, which gives the same SEQUENCE of two INTEGERs
    // that the server sends.
    QByteArray Der() const
    {
        return DerSequence(DerInteger(Reversed(Magnitude(OSSL_PKEY_PARAM_RSA_N))) +
                           DerInteger(Reversed(Magnitude(OSSL_PKEY_PARAM_RSA_E))));
    }
    // Undoes RsaEncryptStream with standard PKCS#1 v1.5 decryption.
    QByteArray Decrypt(const QByteArray& cipher) const
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                        &EVP_PKEY_CTX_free);
        EVP_PKEY_decrypt_init(ctx.get());
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
        QByteArray plain;
        // A 1024-bit key gives 128-byte blocks, and each block is reversed to big-endian for
        // OpenSSL and back again afterwards, which shows that the stream keeps each block
        // least-significant-first.
        for (qsizetype at = 0; at < cipher.size(); at += 128) {
            const QByteArray block = Reversed(cipher.mid(at, 128));
            QByteArray piece(128, '\0');
            size_t len = 128;
            EXPECT_EQ(EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<uint8_t*>(piece.data()), &len,
                                       reinterpret_cast<const uint8_t*>(block.constData()), 128),
                      1);
            // Trims the piece to the real plaintext length that OpenSSL reports, dropping the
            // unused part of the 128-byte buffer.
            piece.resize(static_cast<qsizetype>(len));
            plain += Reversed(piece);
        }
        return plain;
    }
};

// Function-local static, so the slow key generation runs once on first use and every test sees the
// same key pair.
const TTestRsa& TestRsa()
{
    static const TTestRsa rsa;
    return rsa;
}

// Returns the KvError message, or a sentinel when nothing throws, so a missing error fails the
// comparison instead of passing it.
QString ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const KvError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The type byte and payload are compressed together, because the reader decompresses first and
// then branches on the first byte.
QByteArray ReplyBody(char type, const QByteArray& payload)
{
    QByteArray body = QByteArray(1, type) + payload;
    CompressStream(body);
    return body;
}

// The header is a little-endian int32 code followed by the int32 text length; anything after the
// text is data, so ReplyPayload(-4, "no such", "xy") gives FCFFFFFF 07000000 "no such" "xy".
QByteArray ReplyPayload(int32_t code, const QByteArray& text, const QByteArray& data)
{
    QByteArray p(8, '\0');
    qToLittleEndian(code, p.data());
    qToLittleEndian(static_cast<int32_t>(text.size()), p.data() + 4);
    return p + text + data;
}

const QByteArray kClientKey = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");

} // namespace

TEST(SvrRsaKey, ReadsLeastSignificantFirstIntegers)
{
    // The parser gives back big-endian magnitudes, so reversed DER contents must come out equal to
    // OpenSSL's own bytes.
    const TSvrRsaKey key = ParseSvrRsaKey(TestRsa().Der());
    EXPECT_EQ(key.modulus, TestRsa().Magnitude(OSSL_PKEY_PARAM_RSA_N));
    EXPECT_EQ(key.exponent, QByteArray::fromHex("010001"));
}

TEST(SvrRsaKey, LeadingZeroRule)
{
    const QByteArray modulus = Reversed(TestRsa().Magnitude(OSSL_PKEY_PARAM_RSA_N));
    // A zero before a byte above 0x80 is dropped; before 0x80 itself it is kept (and then counts
    // as the least significant byte, which makes the exponent 0x80 * 256 + ...).
    const TSvrRsaKey dropped =
        ParseSvrRsaKey(DerSequence(DerInteger(modulus) + DerInteger(QByteArray::fromHex("0081"))));
    EXPECT_EQ(dropped.exponent, QByteArray::fromHex("81"));
    const TSvrRsaKey kept =
        ParseSvrRsaKey(DerSequence(DerInteger(modulus) + DerInteger(QByteArray::fromHex("0080"))));
    EXPECT_EQ(kept.exponent, QByteArray::fromHex("8000"));
}

TEST(SvrRsaKey, BadKeysAreRefused)
{
    const QByteArray modulus = Reversed(TestRsa().Magnitude(OSSL_PKEY_PARAM_RSA_N));
    const QByteArray e = DerInteger(QByteArray::fromHex("010001"));
    const QByteArray good = TestRsa().Der();
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\x30", 1),
        good.left(good.size() - 1),                                 // truncated
        QByteArray(1, '\x31') + good.mid(1),                        // not a SEQUENCE
        QByteArray::fromHex("3084FFFFFFFF") + good.mid(4),          // four length bytes
        QByteArray::fromHex("308200FF") + DerInteger(modulus),      // length beyond the data
        DerSequence(QByteArray::fromHex("0285") + modulus.left(5)), // integer length form cut
        DerSequence(QByteArray::fromHex("0200") + e),               // empty integer
        DerSequence(DerInteger(modulus.left(64)) + e),              // 512-bit modulus
        DerSequence(DerInteger(modulus)),                           // no exponent
        good + QByteArray(kMaxSvrRsaKeySize, '\0'),                 // over 4097 bytes
    };
    for (const QByteArray& der : cases) {
        const QString error = ErrorOf([&] { ParseSvrRsaKey(der); });
        // Streams the first 20 input bytes in hex so a failing case can be told apart from the
        // others.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Invalid RSA key: ")))
            << der.toHex().left(40).toStdString();
    }
}

TEST(RsaEncryptStream, BlockSizesAndByteOrder)
{
    const struct
    {
        qsizetype plain;
        qsizetype cipher;
    } cases[] = {{0, 128}, {1, 128}, {117, 128}, {118, 256}, {234, 256}, {235, 384}};
    for (const auto& c : cases) {
        QByteArray stream(c.plain, '\0');
        for (qsizetype i = 0; i < stream.size(); ++i)
            stream[i] = static_cast<char>(i * 7 + 1);
        const QByteArray plain = stream;
        RsaEncryptStream(stream, TestRsa().Der());
        ASSERT_EQ(stream.size(), c.cipher) << c.plain;
        EXPECT_EQ(TestRsa().Decrypt(stream), plain) << c.plain;
    }
}

TEST(SvrCommBody, LayoutOfAnEnvelopeRequest)
{
    TSvrCommRequest r;
    r.clientId = QByteArray(16, '\x11');
    r.company = QStringLiteral("Norv");
    r.user = QStringLiteral("server");
    r.password = QStringLiteral("pw\u00e9");
    r.command = 3;
    r.text = QStringLiteral("ab");
    r.data = QByteArray("\x01\x02", 2);
    r.keyMaterial = kClientKey;
    QByteArray body = SvrCommBuildBody(r);
    DecompressStream(body);
    EXPECT_EQ(body.at(0), 3);
    EXPECT_EQ(body.mid(1, 16), r.clientId);
    QByteArray payload = body.mid(17);
    AesDecryptStream(payload, AesKeyFromBytes(kClientKey));
    EXPECT_EQ(payload.toHex(), QByteArray("03000000"
                                          "0f000000"
                                          "4e6f727609736572766572097077e9"
                                          "02000000"
                                          "6162"
                                          "0102"));
}

TEST(SvrCommBody, EnvelopeSizes)
{
    // Payload: command, credentials length, company + two TABs, text length; plus the 4-byte CRC
    // register that n counts. 14 + company bytes + 4 = n; the envelope is 4 + whole blocks.
    const struct
    {
        int company;
        qsizetype envelope;
    } cases[] = {{0, 4 + 32}, {14, 4 + 32}, {15, 4 + 48}};
    for (const auto& c : cases) {
        TSvrCommRequest r;
        r.clientId = QByteArray(16, '\0');
        r.company = QString(c.company, QChar('x'));
        r.command = 7;
        r.keyMaterial = kClientKey;
        QByteArray body = SvrCommBuildBody(r);
        DecompressStream(body);
        const QByteArray envelope = body.mid(17);
        EXPECT_EQ(envelope.size(), c.envelope) << c.company;
        // The 4-byte register at the front of the envelope is readable without decryption.
        EXPECT_EQ(qFromLittleEndian<int32_t>(envelope.constData()), 14 + c.company + 4);
    }
}

TEST(SvrCommBody, RsaRequestHasNoCredentials)
{
    TSvrCommRequest r;
    r.type = TSvrCommType::Rsa;
    r.clientId = QByteArray(16, '\x22');
    r.company = QStringLiteral("ignored");
    r.command = 1;
    r.text = QStringLiteral("e=/x");
    r.data = kClientKey;
    r.keyMaterial = TestRsa().Der();
    QByteArray body = SvrCommBuildBody(r);
    DecompressStream(body);
    // Command (4), text length (4), "e=/x" (4) and the 16-byte key make 28 bytes, which fits the
    // 117-byte limit of a single RSA block.
    ASSERT_EQ(body.size(), 17 + 128);
    EXPECT_EQ(body.at(0), 2);
    // The plaintext has no credentials length or company, so the company set above never reaches
    // the body.
    EXPECT_EQ(TestRsa().Decrypt(body.mid(17)), QByteArray::fromHex("01000000"
                                                                   "04000000") +
                                                   "e=/x" + kClientKey);
}

TEST(SvrCommReply, ReadsCodeTextAndData)
{
    const auto plain = SvrCommReadReply(200, ReplyBody(1, ReplyPayload(-4, "no such", "xy")), kClientKey);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->code, -4);
    EXPECT_EQ(plain->text, QStringLiteral("no such"));
    EXPECT_EQ(plain->data, QByteArray("xy"));

    QByteArray sealed = ReplyPayload(0, "\xe9", QByteArray());
    AesEncryptStream(sealed, AesKeyFromBytes(kClientKey));
    // Type 3 marks an AES-sealed payload, opened with the same client key that sealed it.
    const auto opened = SvrCommReadReply(200, ReplyBody(3, sealed), kClientKey);
    ASSERT_TRUE(opened);
    // The single byte e9 reads back as é.
    EXPECT_EQ(opened->text, QStringLiteral("\u00e9"));

    // Another status whose body opens gives no reply (the caller logs "Respcode:").
    EXPECT_FALSE(SvrCommReadReply(202, ReplyBody(1, ReplyPayload(0, "", "")), kClientKey));
}

TEST(SvrCommReply, BadRepliesGiveTheirMessage)
{
    QByteArray empty;
    CompressStream(empty);
    QByteArray damaged = ReplyPayload(0, "t", "");
    AesEncryptStream(damaged, AesKeyFromBytes(kClientKey));
    // Flips one bit inside the sealed bytes, so decryption succeeds but the CRC check fails.
    damaged[6] = static_cast<char>(damaged[6] ^ 1);
    // 64 MiB of zeros compress to a few kB.
    QByteArray bomb(64 * 1024 * 1024, '\0');
    CompressStream(bomb);
    const struct
    {
        QByteArray body;
        QString message;
    } cases[] = {
        {empty, QStringLiteral("No responsecode")},
        {ReplyBody(2, ReplyPayload(0, "", "")), QStringLiteral("Invalid encryption type")},
        {ReplyBody(1, QByteArray(7, '\0')), QStringLiteral("No responsecode in rxstream")},
        {ReplyBody(3, damaged), QStringLiteral("AES Decrypting error: Wrong CRC")},
        {ReplyBody(1, ReplyPayload(0, "abc", "").left(10)),
         QStringLiteral("Reply text length 3 beyond the reply")},
        {ReplyBody(1, QByteArray::fromHex("00000000FFFFFFFF")),
         QStringLiteral("Reply text length -1 beyond the reply")},
        {QByteArray("not zlib"), QStringLiteral("Decompression error: incorrect header check")},
        {bomb, QStringLiteral("Decompression error: data larger than 16777216 bytes")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { SvrCommReadReply(200, c.body, kClientKey); }), c.message);
}

namespace {

// An HTTP client that answers every POST with a fixed reply.
class TFixedHttp : public THttpClient
{
public:
    explicit TFixedHttp(THttpReply reply) : m_reply(std::move(reply)) {}
    THttpReply Get(const QString&, int) override { return m_reply; }
    THttpReply Post(const QString& url, const QByteArray&, const QString& type, int connect,
                    int total) override
    {
        lastUrl = url;
        lastType = type;
        lastConnect = connect;
        lastTotal = total;
        return m_reply;
    }
    QString lastUrl, lastType;
    int lastConnect = 0, lastTotal = 0;

private:
    THttpReply m_reply;
};

} // namespace

TEST(SvrCommExchange, ReportsStatusAndFailures)
{
    std::vector<QString> lines;
    // Keeps only the text of each log call, which is the part the assertions compare.
    const TKeysLog log = [&](int32_t, const QString& text, uint32_t) { lines.push_back(text); };
    TSvrCommRequest r;
    r.clientId = QByteArray(16, '\0');
    r.keyMaterial = kClientKey;

    TFixedHttp accepted(THttpReply{202, ReplyBody(1, ReplyPayload(0, "", ""))});
    EXPECT_FALSE(SvrCommExchange(accepted, QStringLiteral("h:8088"), r, {3000, 500}, log));
    // The host and port are given without a scheme, and the exchange posts to them over http.
    EXPECT_EQ(accepted.lastUrl, QStringLiteral("http://h:8088"));
    EXPECT_EQ(accepted.lastType, QStringLiteral("application/octet-stream; charset=utf-8"));
    EXPECT_EQ(accepted.lastConnect, 3000);
    // A readable body under status 202 still gives no reply, and only the status is logged.
    EXPECT_EQ(lines, std::vector<QString>{QStringLiteral("Respcode:202")});

    lines.clear();
    TFixedHttp bad(THttpReply{200, ReplyBody(2, QByteArray())});
    EXPECT_FALSE(SvrCommExchange(bad, QStringLiteral("h:1"), r, {}, log));
    // A reply error is logged with the host quoted in front of the KvError message, and the
    // exchange returns nothing.
    EXPECT_EQ(lines, std::vector<QString>{QStringLiteral("Error on \"h:1\". \r\nInvalid encryption type")});
}
