/*
 * Tests the key server channel, using OpenSSL as the reference cipher. Commands are UTF-8,
 * encrypted with AES-256-CBC and PKCS#7 padding under the request key and IV, Base64-encoded and
 * percent-escaped into the query. Replies are OK, one separator character, and Base64 of text
 * encrypted under the reply key and IV, which KeySvrDecryptReply decodes as ANSI text. The
 * remaining tests cover form encoding, field escaping, field lookup, version packing and the
 * command strings built from their fields.
 */
#include "framework/KvError.h"
#include "keys/Base64.h"
#include "keys/FormEncode.h"
#include "keys/KeySvrChannel.h"
#include "keys/KeySvrCommands.h"

#include <QUrlQuery>
#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

// OpenSSL's own AES-256-CBC with PKCS#7 padding, as the server side of the channel would use it.
QByteArray OpenSslCbc(const QByteArray& data, const QByteArray& key, const QByteArray& iv, bool encrypt,
                      bool padding = true)
{
    // encrypt picks the direction. Turning padding off lets a test see the raw pad bytes or build
    // an invalid pad.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const uint8_t*>(key.data()),
                      reinterpret_cast<const uint8_t*>(iv.data()), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, padding ? 1 : 0);
    // Padding adds at most one block, so 32 spare bytes are enough; the buffer is then cut to what
    // Update and Final wrote.
    QByteArray out(data.size() + 32, '\0');
    int len = 0, tail = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<uint8_t*>(out.data()), &len,
                     reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()));
    EVP_CipherFinal_ex(ctx, reinterpret_cast<uint8_t*>(out.data()) + len, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(len + tail);
    return out;
}

// The query text back to the cipher bytes, the way a web server decodes it.
QByteArray QueryToCipher(const QString& query)
{
    // Percent-decoding comes first and Base64 second, the reverse of how the query was built.
    return QByteArray::fromBase64(QUrl::fromPercentEncoding(query.toLatin1()).toLatin1());
}

QString ServerReply(const QByteArray& plain, char sep = ' ')
{
    const TKeySvrSecrets s = DefaultKeySvrSecrets();
    // sep is the single character placed after OK; tests vary it.
    return QStringLiteral("OK") + QLatin1Char(sep) +
           QString::fromLatin1(OpenSslCbc(plain, s.replyKey, s.replyIV, true).toBase64());
}

QString ErrorOf(const QString& reply)
{
    // Returns the KvError message, or <no error> when the reply decrypts.
    try {
        KeySvrDecryptReply(reply, DefaultKeySvrSecrets());
    } catch (const KvError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(KeySvrChannel, CommandOf32BytesGetsAWholePadBlock)
{
    const TKeySvrSecrets s = DefaultKeySvrSecrets();
    const QString command = QStringLiteral("GetToolInfo\ta=0000002A\tb=1234567");
    // 32 bytes is exactly two blocks, so PKCS#7 adds a whole block of sixteen 0x10 bytes, giving
    // 48 cipher bytes.
    ASSERT_EQ(command.toUtf8().size(), 32);
    const QByteArray cipher = QueryToCipher(KeySvrEncryptCommand(command, s));
    ASSERT_EQ(cipher.size(), 48);
    const QByteArray plain = OpenSslCbc(cipher, s.requestKey, s.requestIV, false, false);
    EXPECT_EQ(plain.left(32), command.toUtf8());
    EXPECT_EQ(plain.mid(32), QByteArray(16, '\x10'));
}

TEST(KeySvrChannel, CommandIsUtf8AndDecryptsWithStandardPadding)
{
    const TKeySvrSecrets s = DefaultKeySvrSecrets();
    // ü and € take 2 and 3 bytes in UTF-8. Decrypting with standard padding removal must return
    // exactly those bytes.
    const QString command = QStringLiteral("Login\ta=M\u00fcller \u20ac");
    const QByteArray cipher = QueryToCipher(KeySvrEncryptCommand(command, s));
    EXPECT_EQ(OpenSslCbc(cipher, s.requestKey, s.requestIV, false), command.toUtf8());
}

TEST(KeySvrChannel, QueryHasOnlyEscapedBase64Specials)
{
    // Enough commands that '+', '/' and '=' all occur in the Base64 text.
    bool plus = false, slash = false, equals = false;
    // 64 different commands make it likely that every Base64 special character occurs; the check
    // after the loop demands that they did.
    for (int i = 0; i < 64; ++i) {
        const QString command = QStringLiteral("GetToolInfo\ta=%1").arg(i, 8, 16, QChar('0'));
        const QString query = KeySvrEncryptCommand(command, DefaultKeySvrSecrets());
        const QString base64 = QString::fromLatin1(Base64Encode(QueryToCipher(query)));
        // Apart from %2B, %2F and %3D standing for +, / and =, the query must equal the Base64
        // text.
        EXPECT_FALSE(query.contains(QChar('+')) || query.contains(QChar('/')) || query.contains(QChar('=')));
        QString expected = base64;
        expected.replace(QChar('+'), QStringLiteral("%2B")).replace(QChar('/'), QStringLiteral("%2F"));
        expected.replace(QChar('='), QStringLiteral("%3D"));
        EXPECT_EQ(query, expected);
        plus |= base64.contains(QChar('+'));
        slash |= base64.contains(QChar('/'));
        equals |= base64.contains(QChar('='));
    }
    EXPECT_TRUE(plus && slash && equals);
}

TEST(KeySvrChannel, FormEncodingKeepsTheUnreservedSet)
{
    // These characters pass through unchanged.
    EXPECT_EQ(FormEncode("AZaz09*@._-$!'()"), QStringLiteral("AZaz09*@._-$!'()"));
    // Space becomes +. The characters +, /, = and ~ and the byte 0xFF are written as %XX with
    // uppercase hex.
    EXPECT_EQ(FormEncode("a b+c/d=e~\xff"), QStringLiteral("a+b%2Bc%2Fd%3De%7E%FF"));
    // The query is appended unchanged after /KeySvr?.
    EXPECT_EQ(KeySvrUrl(QStringLiteral("http://h:81"), QStringLiteral("q%3D")),
              QStringLiteral("http://h:81/KeySvr?q%3D"));
}

TEST(KeySvrChannel, ReplyDecryptsToAnsiText)
{
    // The bytes 0xE9 and 0x80 read as é and €, as Windows-1252 maps them. Any single character
    // after OK serves as the separator.
    const QByteArray plain = "a=0000002A\tb= x\xe9\x80 ";
    for (char sep : {' ', ':', 'x', '\n'})
        EXPECT_EQ(KeySvrDecryptReply(ServerReply(plain, sep), DefaultKeySvrSecrets()),
                  QStringLiteral("a=0000002A\tb= x\u00e9\u20ac "));
}

TEST(KeySvrChannel, BadRepliesGiveTheirMessage)
{
    const TKeySvrSecrets s = DefaultKeySvrSecrets();
    const QString valid = ServerReply("a=1");
    // Pad count 0x40 on a 16-byte plaintext.
    QByteArray block(16, 'x');
    block[15] = 0x40;
    const QString bigPad =
        QStringLiteral("OK ") +
        QString::fromLatin1(OpenSslCbc(block, s.replyKey, s.replyIV, true, false).toBase64());
    // A reply that doesn't start with OK is itself the error message, even with a leading space,
    // in lower case or empty. A reply that does start with OK but has no decodable cipher after it
    // gives Error in Decryption.
    const struct
    {
        QString reply;
        QString message;
    } cases[] = {
        {QStringLiteral("Login refused"), QStringLiteral("Login refused")},
        {QStringLiteral(" ") + valid, QStringLiteral(" ") + valid},
        {QStringLiteral("ok ") + valid.mid(3), QStringLiteral("ok ") + valid.mid(3)},
        {QString(), QString()},
        {QStringLiteral("OK"), QStringLiteral("Error in Decryption")},
        {QStringLiteral("OK "), QStringLiteral("Error in Decryption")},
        {valid.chopped(1), QStringLiteral("Error in Decryption")},               // truncated Base64
        {valid.chopped(4), QStringLiteral("Error in Decryption")},               // not whole blocks
        {valid + QStringLiteral("\r\n"), QStringLiteral("Error in Decryption")}, // trailing line break
        {valid.left(3) + QStringLiteral("####"), QStringLiteral("Error in Decryption")},
        {bigPad, QStringLiteral("Error in Decryption")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.reply), c.message) << c.reply.toStdString();
}

TEST(KeySvrChannel, FieldLookup)
{
    // KeySvrField matches the name only at the start of a field, so ba=5 doesn't match b=, and the
    // value is trimmed. Each match is removed from reply: a second b= lookup finds the later b=33,
    // and a second a= lookup finds nothing.
    QString reply = QStringLiteral("a=1\tb=  22 \tba=5\tb=33");
    EXPECT_EQ(KeySvrField(QStringLiteral("c="), reply), QString());
    EXPECT_EQ(KeySvrField(QStringLiteral("a="), reply), QStringLiteral("1"));
    EXPECT_EQ(KeySvrField(QStringLiteral("b="), reply), QStringLiteral("22"));
    EXPECT_EQ(KeySvrField(QStringLiteral("b="), reply), QStringLiteral("33"));
    EXPECT_EQ(KeySvrField(QStringLiteral("a="), reply), QString());
}

TEST(KeySvrChannel, FieldEscaping)
{
    // Each listed character becomes %XX with uppercase hex.
    EXPECT_EQ(KeySvrEscape(QStringLiteral(".\t\r\n% \"*,/:;=[\\]|")),
              QStringLiteral("%2E%09%0D%0A%25%20%22%2A%2C%2F%3A%3B%3D%5B%5C%5D%7C"));
    // Letters, digits, @, -, _ and ~ stay as they are. é fits in one byte and becomes %E9, while €
    // is left unchanged.
    EXPECT_EQ(KeySvrEscape(QStringLiteral("aZ09@-_~\u00e9\u20ac")), QStringLiteral("aZ09@-_~%E9\u20ac"));
}

TEST(KeySvrChannel, PackedVersion)
{
    const struct
    {
        const char* version;
        const char* packed;
    } cases[] = {
        {"1.1.0.2", "01010002"}, {" 1 . 2 .3.4 ", "01020304"}, {"", "00000000"},
        {"1.x.3", "00010003"},   {"1.2.3.4.5", "02030405"},    {"256", "00000100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackedVersion(QString::fromLatin1(c.version)), QString::fromLatin1(c.packed)) << c.version;
}

TEST(KeySvrCommands, LoginFieldsInOrderUnescaped)
{
    // The fields fill a to i and then l in order; the version is packed and no field is escaped.
    TLoginFields f{QStringLiteral("Norv"),     QStringLiteral("jan"),        QStringLiteral("p.w"),
                   QStringLiteral("/opt/kv/"), QStringLiteral("kv2907tool"), QStringLiteral("1.0.0.0"),
                   QStringLiteral("PC17"),     QStringLiteral("jan"),        QStringLiteral("1A2B3C4D"),
                   QSize(1920, 1080)};
    EXPECT_EQ(LoginCommand(f),
              QStringLiteral("Login\ta=Norv\tb=jan\tc=p.w\td=/opt/kv/\te=kv2907tool\tf=01000000"
                             "\tg=PC17\th=jan\ti=1A2B3C4D\tl=1920,1080"));
    // The tool number is written as eight uppercase hex digits, so 42 becomes 0000002A.
    EXPECT_EQ(GetToolInfoCommand(42), QStringLiteral("GetToolInfo\ta=0000002A"));
}

TEST(KeySvrCommands, GetKeysEscapesTheCompanyTwice)
{
    TGetKeysFields f;
    f.token = 0xABCDEF01;
    f.hwid = QStringLiteral("HW.1");
    f.flags = QStringLiteral("00010");
    f.appEui = QStringLiteral("0000000000000000");
    f.email = QStringLiteral("prod@kv.example");
    f.remarks = QStringList{QStringLiteral("Nieuwe devices"), QStringLiteral("Voorraad Norv")};
    f.company = QStringLiteral("A%B");
    // The email's dot is escaped to %2E. Each remark is escaped and followed by CRLF, then the
    // company follows as \tg=. Field f is escaped once more as a whole, so A%B becomes A%25B and
    // then A%2525B, and \tg= becomes %09g%3D.
    const QString command = GetKeysCommand(f);
    EXPECT_EQ(command,
              QStringLiteral("GetKeys\ta=ABCDEF01\tb=HW.1\tc=00010\td=0000000000000000\te=prod@kv%2Eexample"
                             "\tf=Nieuwe%20devices%0D%0AVoorraad%20Norv%0D%0A%09g%3DA%2525B"));
    EXPECT_EQ(command.count(QChar('\t')), 6); // g= is not a top-level field
}
