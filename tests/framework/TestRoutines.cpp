#include "framework/CleanName.h"
#include "framework/HexBytes.h"
#include "framework/KvError.h"
#include "framework/NumberText.h"
#include "framework/PercentCodec.h"
#include "framework/Tokens.h"
#include "framework/ZStream.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>
#include <zlib.h>

TEST(GetToken, SplitsAtFirstSeparator)
{
    QString text = QStringLiteral("10.0.0.7");
    QStringList parts;
    while (!text.isEmpty())
        parts << GetToken(text, '.', false);
    EXPECT_EQ(parts, QStringList({"10", "0", "0", "7"}));

    text = QStringLiteral("  a b\t\x01\trest ");
    EXPECT_EQ(GetToken(text, '\t', true), "a b"); // trims the result only
    EXPECT_EQ(text, QStringLiteral("\x01\trest "));

    text = QStringLiteral("no separator");
    EXPECT_EQ(GetToken(text, ';', false), "no separator");
    EXPECT_TRUE(text.isEmpty());
}

TEST(GetKeyValue, TakesFieldsOut)
{
    QString text = QStringLiteral("a=1\tb= 22 \tc=3");
    EXPECT_EQ(GetKeyValue("b=", text, '\t'), "22");
    EXPECT_EQ(text, QStringLiteral("\ta=1\tc=3\t"));
    EXPECT_EQ(GetKeyValue("a=", text, '\t'), "1");
    EXPECT_EQ(GetKeyValue("c=", text, '\t'), "3");

    text = QStringLiteral("ba=9\ta=1");
    EXPECT_EQ(GetKeyValue("a=", text, '\t'), "1"); // a= does not match inside ba=

    text = QStringLiteral("a=1 , b=2");
    EXPECT_EQ(GetKeyValue("b=", text, ','), "2");

    text = QStringLiteral("a=1");
    EXPECT_EQ(GetKeyValue("z=", text, '\t'), "");
    EXPECT_EQ(text, QStringLiteral("\ta=1\t"));

    text.clear();
    EXPECT_EQ(GetKeyValue("a=", text, '\t'), "");
    EXPECT_TRUE(text.isEmpty());
}

TEST(Percent, EncodeAndDecode)
{
    EXPECT_EQ(PercentEncode("a:b/c"), "a%3Ab%2Fc");
    EXPECT_EQ(PercentEncode("a b"), "a b");
    EXPECT_EQ(PercentEncodeSp("a b"), "a%20b");
    EXPECT_EQ(PercentEncode(QString::fromUtf8("\"%*,./:;=[\\]|\t\xC3\xA9\xE2\x82\xAC")),
              QString::fromUtf8("%22%25%2A%2C%2E%2F%3A%3B%3D%5B%5C%5D%7C%09%E9\xE2\x82\xAC"));
    EXPECT_EQ(PercentDecode("a%3ab%2F%zz%4"), "a:b/%zz%4");
    const QString all = QString::fromUtf8("x y=\"1\";[é]|%");
    EXPECT_EQ(PercentDecode(PercentEncodeSp(all)), all);
}

TEST(NumberText, Formats)
{
    struct Case
    {
        const char* text;
        int value;
    };
    const Case good[] = {
        {"12", 12},
        {"0x1F", 31},
        {"$1F", 31},
        {"1Fh", 31},
        {"0b101", 5},
        {"101b", 5},
        {" 7 ", 7},
        {"-3", -3},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
    };
    for (const Case& c : good) {
        EXPECT_EQ(StrToIntX(c.text), c.value) << c.text;
        EXPECT_EQ(StrToIntDefX(c.text, -99), c.value) << c.text;
        EXPECT_EQ(StrToInt64X(c.text), c.value) << c.text;
    }
    const char* bad[] = {"xyz", "", "0X1F", "1FH", "$", "2147483648", "1.5", "$1FFFFFFFF"};
    for (const char* t : bad) {
        EXPECT_THROW(StrToIntX(t), KvError) << t;
        EXPECT_EQ(StrToIntDefX(t, -1), -1) << t;
    }
    // Hex uses every bit of the width.
    EXPECT_EQ(StrToIntX("$FFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64X("$FFFFFFFF"), 0xFFFFFFFFLL);
    EXPECT_EQ(StrToInt64X("2147483648"), 2147483648LL);
    EXPECT_EQ(StrToInt64X("0xFFFFFFFFFF"), 0xFFFFFFFFFFLL);

    // Base 2: the checked forms count any non-zero digit as 1, the defaulting one uses code - 48.
    EXPECT_EQ(StrToIntX("12b"), 3);
    EXPECT_EQ(StrToIntDefX("12b", -1), 4);
    EXPECT_THROW(StrToIntX(QString(32, '1') + 'b'), KvError);
    EXPECT_EQ(StrToIntDefX(QString(32, '1') + 'b', -1), -1);
    EXPECT_EQ(StrToInt64X(QString(32, '1') + 'b'), 0xFFFFFFFFLL);
}

TEST(NumberText, FloatsAndPadding)
{
    EXPECT_DOUBLE_EQ(StrToFloatX("3,14"), 3.14);
    EXPECT_DOUBLE_EQ(StrToFloatX("3.14"), 3.14);
    EXPECT_DOUBLE_EQ(StrToFloatX("-1E3"), -1000.0);
    EXPECT_THROW(StrToFloatX("abc"), KvError);
    EXPECT_EQ(PadLeft(7, 3), "  7");
    EXPECT_EQ(PadLeft(1234, 2), "1234");
    EXPECT_EQ(PadLeft(-5, 4), "  -5");
}

TEST(HexToBytes, ConvertsPairs)
{
    QByteArray bytes("keep");
    EXPECT_EQ(HexToBytes("ABC", bytes), -1);
    EXPECT_EQ(bytes, "keep");
    EXPECT_EQ(HexToBytes("0a1B", bytes), 2);
    EXPECT_EQ(bytes, QByteArray("\x0A\x1B"));
    EXPECT_EQ(HexToBytes("", bytes), 0);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_THROW(HexToBytes("0G", bytes), KvError);
    EXPECT_THROW(HexToBytes("-1", bytes), KvError);
}

TEST(IsHexText, ExactlyThatManyDigitsOfEitherCase)
{
    EXPECT_TRUE(IsHexText(QStringLiteral("0123456789abcdefABCDEF"), 22));
    EXPECT_FALSE(IsHexText(QStringLiteral("0123"), 3));
    EXPECT_FALSE(IsHexText(QStringLiteral("012G"), 4));
    EXPECT_FALSE(IsHexText(QStringLiteral("012\n"), 4));
    EXPECT_FALSE(IsHexText(QString::fromUtf8("01\u0663\u0664"), 4)); // digits, but not hex digits
    EXPECT_TRUE(IsHexText(QString(), 0));
}

TEST(CleanName, KeepsUpperLettersDigitsUnderscore)
{
    EXPECT_EQ(CleanName("C:\\Tools\\My Tool"), "CTOOLSMYTOOL");
    EXPECT_EQ(CleanName("/opt/kv_2907/é.txt"), "OPTKV_2907TXT");
    EXPECT_EQ(CleanName("Name"), "NAME");
}

TEST(ZStream, RoundTripAndZlibFormat)
{
    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data.append(static_cast<char>(QRandomGenerator::global()->bounded(8)));
    QByteArray stream = data;
    CompressStream(stream);
    // A zlib header, readable by zlib itself.
    EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0x78);
    uLongf size = static_cast<uLongf>(data.size());
    QByteArray check(data.size(), '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(check.data()), &size,
                         reinterpret_cast<const Bytef*>(stream.constData()),
                         static_cast<uLong>(stream.size())),
              Z_OK);
    EXPECT_EQ(check, data);
    DecompressStream(stream);
    EXPECT_EQ(stream, data);

    QByteArray empty;
    CompressStream(empty);
    DecompressStream(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(ZStream, BadInputRaisesAndKeepsStream)
{
    QByteArray good(3000, 'x');
    CompressStream(good);
    QByteArray truncated = good.left(good.size() / 2);
    QByteArray corrupt = good;
    corrupt[4] = static_cast<char>(corrupt[4] ^ 0x55);
    const QByteArray cases[] = {truncated, corrupt, QByteArray("not zlib"), QByteArray()};
    for (const QByteArray& c : cases) {
        QByteArray s = c;
        EXPECT_THROW(DecompressStream(s), KvError);
        EXPECT_EQ(s, c);
    }
    // A small stream that inflates beyond the limit stops at the limit.
    QByteArray bomb(1 << 20, '\0');
    CompressStream(bomb);
    EXPECT_THROW(DecompressStream(bomb, 4096), KvError);
}
