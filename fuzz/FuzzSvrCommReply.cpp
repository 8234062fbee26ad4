// The SvrComm channel's reply as one exchange reads it: zlib, the type byte, the envelope (AES-128
// blocks, length field and checksum) under the client key, the reply code, the text length and
// text, the data; and the status codes.
//
// Input (FuzzedDataProvider): the status (200 mostly), a mode and the bytes.
//   mode 0  the body as it is (zlib is the fuzzer's to get right)
//   mode 1  zlib of type 1 (plain) and the bytes
//   mode 2  zlib of type 3 and the bytes sealed in the envelope under the client key
//   mode 3  zlib of the bytes (any type byte, a broken envelope)

#include "FuzzEnv.h"
#include "framework/ZStream.h"
#include "keys/SvrCommExchange.h"
#include "link/AesStream.h"

#include <QtEndian>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

const QByteArray kClientKey = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");

class TOneReply : public THttpClient
{
public:
    THttpReply reply;
    QByteArray posted;

    THttpReply Get(const QString&, int) override { return reply; }
    THttpReply Post(const QString&, const QByteArray& body, const QString&, int, int) override
    {
        posted = body;
        return reply;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnv::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    TOneReply http;
    const uint8_t statusPick = in.ConsumeIntegral<uint8_t>();
    http.reply.status = statusPick < 224 ? 200 : 100 + statusPick;
    const int mode = in.ConsumeIntegralInRange<int>(0, 3);
    const QByteArray bytes = QByteArray::fromStdString(in.ConsumeRemainingBytesAsString());
    QByteArray body;
    switch (mode) {
    case 0:
        body = bytes;
        break;
    case 1:
        body = QByteArray(1, '\x01') + bytes;
        CompressStream(body);
        break;
    case 2: {
        QByteArray sealed = bytes;
        AesEncryptStream(sealed, AesKeyFromBytes(kClientKey));
        body = QByteArray(1, '\x03') + sealed;
        CompressStream(body);
        break;
    }
    default:
        body = bytes;
        CompressStream(body);
        break;
    }
    http.reply.body = body;

    TSvrCommRequest request;
    request.clientId = QByteArray(16, '\x42');
    request.company = QStringLiteral("Norv");
    request.user = QStringLiteral("server");
    request.password = QStringLiteral("pw");
    request.command = 3;
    request.keyMaterial = kClientKey;
    int logged = 0;
    const std::optional<TSvrCommReply> reply =
        SvrCommExchange(http, QStringLiteral("127.0.0.1:1/SvrComm"), request, TSvrCommTimeouts{},
                        [&logged](int32_t, const QString&, uint32_t) { ++logged; });
    FuzzEnv::Require(reply.has_value() != (logged > 0), "a reply or a logged failure, never both");

    // A well-formed reply in a valid layer reads back field for field.
    if ((mode == 1 || mode == 2) && http.reply.status == 200 && bytes.size() >= 8) {
        const int32_t length = qFromLittleEndian<int32_t>(bytes.constData() + 4);
        if (length >= 0 && length <= bytes.size() - 8) {
            FuzzEnv::Require(reply.has_value(), "a well-formed reply is read");
            FuzzEnv::Require(reply->code == qFromLittleEndian<int32_t>(bytes.constData()), "its code");
            FuzzEnv::Require(reply->data == bytes.mid(8 + length), "its data");
        }
    }
    return 0;
}
