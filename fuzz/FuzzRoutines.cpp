// The string and number routines that read outside text: StrToIntX, StrToIntDefX, StrToInt64X,
// StrToFloatX, PadLeft, the percent codes, HexToBytes, GetToken and GetKeyValue. Each is run on
// the input as text, with the round trips that must hold.
//
// Input: byte 0 picks the separator of the token routines, the rest is the text (UTF-8).

#include "FuzzEnv.h"
#include "framework/HexBytes.h"
#include "framework/KvError.h"
#include "framework/NumberText.h"
#include "framework/PercentCodec.h"
#include "framework/Tokens.h"

namespace {

template <typename F>
void Tolerant(F f)
{
    try {
        f();
    } catch (const KvError&) {
        // Bad text: the documented error.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnv::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const QChar kSeparators[] = {QChar('\t'), QChar(' '), QChar('&'),
                                        QChar(','),  QChar('='), QChar('|')};
    const QChar sep = kSeparators[data[0] % std::size(kSeparators)];
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    Tolerant([&] {
        const int32_t v = StrToIntX(text);
        FuzzEnv::Require(StrToIntX(QString::number(v)) == v, "an integer reads back from its decimal text");
        FuzzEnv::Require(StrToIntX(PadLeft(v, data[0] % 40)) == v, "and from its padded text");
    });
    Tolerant([&] {
        const int64_t v = StrToInt64X(text);
        FuzzEnv::Require(StrToInt64X(QString::number(v)) == v, "a 64-bit integer reads back");
    });
    (void)StrToIntDefX(text, -7);
    Tolerant([&] { (void)StrToFloatX(text); });

    FuzzEnv::Require(PercentDecode(PercentEncode(text)) == text, "percent codes round trip");
    FuzzEnv::Require(PercentDecode(PercentEncodeSp(text)) == text, "percent codes with spaces round trip");
    (void)PercentDecode(text);

    Tolerant([&] {
        QByteArray bytes("unchanged");
        const int n = HexToBytes(text, bytes);
        if (n < 0)
            FuzzEnv::Require(bytes == "unchanged", "odd hex leaves the bytes");
        else
            FuzzEnv::Require(n == bytes.size() && bytes.toHex().toUpper() == text.toUpper().toLatin1(),
                             "hex round trips");
    });

    QString rest = text;
    const QString token = GetToken(rest, sep, false);
    FuzzEnv::Require(rest.isEmpty() ? (token == text || token + sep == text) : token + sep + rest == text,
                     "a token and the rest make the text");
    QString fields = text;
    for (int i = 0; i < 4 && !fields.isEmpty(); ++i) {
        const qsizetype before = fields.size();
        (void)GetKeyValue(QStringLiteral("a="), fields, sep);
        FuzzEnv::Require(fields.size() <= before + 2,
                         "taking a field never grows the text beyond its separators");
    }
    return 0;
}
