// The KeySvr channel's replies as the keys tool reads them: "OK", one more character, Base64,
// AES-256-CBC under the reply key and IV, the padding count, and the tab-separated fields of the
// login, the counters and GetKeys (numbers, the hex key data and the key block built from it).
//
// Input (FuzzedDataProvider): four replies, each a mode and its bytes.
//   mode 0  the body as it is
//   mode 1  the bytes are the plaintext: padded (PKCS#7), encrypted, Base64, "OK " in front
//   mode 2  as 1, but the bytes are zero-filled to whole blocks unpadded, so the last byte is
//           the pad count
//   mode 3  "OK" and the bytes as the Base64 text

#include "FuzzEnv.h"
#include "framework/Ansi.h"
#include "framework/KvError.h"
#include "keys/Aes256Cbc.h"
#include "keys/Base64.h"
#include "keys/KeySvrSecrets.h"
#include "keys/KeysToolCore.h"

#include <deque>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>

namespace {

class TReplies : public THttpClient
{
public:
    std::deque<QByteArray> bodies;

    THttpReply Get(const QString&, int) override
    {
        THttpReply reply;
        reply.status = 200;
        if (!bodies.empty()) {
            reply.body = bodies.front();
            bodies.pop_front();
        }
        return reply;
    }
    THttpReply Post(const QString&, const QByteArray&, const QString&, int, int) override
    {
        RaiseError(QStringLiteral("no SvrComm here"));
    }
};

QByteArray Sealed(QByteArray plain, bool pad)
{
    const TKeySvrSecrets secrets = DefaultKeySvrSecrets();
    const int fill = 16 - static_cast<int>(plain.size() % 16);
    if (pad)
        plain.append(fill, static_cast<char>(fill));
    else if (fill != 16)
        plain.append(fill, '\0');
    return QByteArrayLiteral("OK ") +
           Base64Encode(Aes256CbcEncrypt(plain, secrets.replyKey, secrets.replyIV));
}

QByteArray Body(FuzzedDataProvider& in, std::optional<QByteArray>* plainOut = nullptr)
{
    const int mode = in.ConsumeIntegralInRange<int>(0, 3);
    const QByteArray bytes = QByteArray::fromStdString(in.ConsumeRandomLengthString(512));
    if (plainOut && mode == 1)
        *plainOut = bytes;
    switch (mode) {
    case 0:
        return bytes;
    case 1:
        return Sealed(bytes, true);
    case 2:
        return Sealed(bytes, false);
    default:
        return QByteArrayLiteral("OK") + bytes;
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
    FuzzedDataProvider in(data, size);
    auto http = std::make_shared<TReplies>();
    TKeysToolCore core;
    core.SetHttpClient(http);
    core.SetLog([](int32_t, const QString&, uint32_t) {});
    core.SetRandomFill([](QByteArray& bytes) { bytes.fill('\x33'); });

    // One command on its own: a well-sealed reply decrypts to exactly its plaintext.
    std::optional<QByteArray> plain;
    http->bodies.push_back(Body(in, &plain));
    QString text = QStringLiteral("Cmd=Ping");
    const bool ok = core.ServerRequest(text);
    if (plain)
        FuzzEnv::Require(ok && text == AnsiToString(*plain), "a sealed reply opens to its plaintext");

    // Login and counters, then a claim.
    http->bodies.push_back(Body(in));
    http->bodies.push_back(Body(in));
    http->bodies.push_back(Body(in));
    try {
        core.CheckLogin();
    } catch (const KvError&) {
        // A counter that is missing or no number: the caller's error, as documented.
    }
    try {
        const std::optional<QByteArray> block = core.ClaimKeys(
            QStringLiteral("0123456789ABCDEF"), QStringLiteral("N"), QStringLiteral("70B3D57ED0000000"));
        FuzzEnv::Require(!block || (block->size() % 16 == 0 && !block->isEmpty()),
                         "a key block of whole blocks");
    } catch (const KvError&) {
        // A field that is no number or no hex.
    }
    return 0;
}
