/*
 * Builds and reads the binary bodies of the SvrComm channel and runs one POST with them.
 * SvrCommBuildBody lays out the payload, encrypts it by the request's type, puts the type byte and
 * client identifier in front and compresses the whole. SvrCommReadReply undoes these steps in
 * reverse: it inflates, reads the type byte, decrypts when needed, then reads the code, the text
 * length, the text and the data. SvrCommExchange wraps the two around THttpClient::Post and turns
 * a KvError from any step into a logged line and an empty result.
 */
#include "keys/SvrCommExchange.h"

#include "framework/Ansi.h"
#include "framework/KvError.h"
#include "framework/ZStream.h"
#include "keys/RsaEncryptStream.h"
#include "link/AesStream.h"

#include <QtEndian>

namespace {

// Replies are small; a body that inflates beyond this is refused rather than filling memory.
constexpr qsizetype kMaxReplySize = 16 * 1024 * 1024;

// Writes v as four little-endian bytes. ReadInt reads the same layout, so both sides of the
// payload agree on byte order.
void AppendInt(QByteArray& out, int32_t v)
{
    char le[4];
    qToLittleEndian(v, le);
    out.append(le, 4);
}

// The caller must keep pos + 4 within the array. SvrCommReadReply checks for at least 8 bytes
// before it reads offsets 0 and 4.
int32_t ReadInt(const QByteArray& in, qsizetype pos)
{
    return qFromLittleEndian<int32_t>(in.constData() + pos);
}

// The layout is the command, then a length-prefixed credentials block for the envelope type only,
// then the length-prefixed text, then the raw data with no length, so the data runs to the end.
// For example, command 5 with empty text and 3 data bytes under the Rsa type gives 4 + 4 + 0 + 3 =
// 11 bytes.
QByteArray Payload(const TSvrCommRequest& r)
{
    QByteArray p;
    AppendInt(p, r.command);
    if (r.type == TSvrCommType::Envelope) {
        const QByteArray credentials =
            StringToAnsi(r.company + QChar('\t') + r.user + QChar('\t') + r.password);
        AppendInt(p, static_cast<int32_t>(credentials.size()));
        p += credentials;
    }
    const QByteArray text = StringToAnsi(r.text);
    AppendInt(p, static_cast<int32_t>(text.size()));
    p += text;
    p += r.data;
    return p;
}

} // namespace

QByteArray SvrCommBuildBody(const TSvrCommRequest& request)
{
    // Checked before any encryption work. The identifier goes outside the encrypted payload, right
    // after the type byte.
    if (request.clientId.size() != 16)
        RaiseError(QStringLiteral("The client identifier must be 16 bytes"));
    QByteArray payload = Payload(request);
    switch (request.type) {
    case TSvrCommType::Envelope:
        AesEncryptStream(payload, AesKeyFromBytes(request.keyMaterial));
        break;
    case TSvrCommType::Rsa:
        RsaEncryptStream(payload, request.keyMaterial);
        break;
    default:
        RaiseError(QStringLiteral("Invalid encryption type"));
    }
    // The type byte and the identifier are not encrypted. Compression runs last, over the type,
    // the identifier and the ciphertext together.
    QByteArray body(1, static_cast<char>(request.type));
    body += request.clientId;
    body += payload;
    CompressStream(body);
    return body;
}

std::optional<TSvrCommReply> SvrCommReadReply(long status, QByteArray body, const QByteArray& clientKey)
{
    // Inflation is capped at kMaxReplySize, and the type is then taken from the first inflated
    // byte.
    DecompressStream(body, kMaxReplySize);
    if (body.isEmpty())
        RaiseError(QStringLiteral("No responsecode"));
    const auto type = static_cast<uint8_t>(body[0]);
    QByteArray payload = body.mid(1);
    // Plain bodies skip decryption, so clientKey is unused for them. Any other unknown type byte
    // raises before the status is looked at.
    if (type == static_cast<uint8_t>(TSvrCommType::Envelope))
        AesDecryptStream(payload, AesKeyFromBytes(clientKey));
    else if (type != static_cast<uint8_t>(TSvrCommType::Plain))
        RaiseError(QStringLiteral("Invalid encryption type"));
    if (status != 200)
        return std::nullopt;

    if (payload.size() < 8)
        RaiseError(QStringLiteral("No responsecode in rxstream"));
    TSvrCommReply reply;
    reply.code = ReadInt(payload, 0);
    const int32_t length = ReadInt(payload, 4);
    // The check uses size - 8 rather than 8 + length, so a huge length cannot overflow. For
    // example, a 20-byte payload accepts lengths 0 to 12, and the rest becomes data.
    if (length < 0 || length > payload.size() - 8)
        RaiseError(QStringLiteral("Reply text length %1 beyond the reply").arg(length));
    reply.text = AnsiToString(payload.mid(8, length));
    reply.data = payload.mid(8 + length);
    return reply;
}

std::optional<TSvrCommReply> SvrCommExchange(THttpClient& http, const QString& address,
                                             const TSvrCommRequest& request, const TSvrCommTimeouts& timeouts,
                                             const TKeysLog& log)
{
    try {
        // The body is built inside the try, so a build error is logged the same way as a transport
        // or reply error.
        const THttpReply answer = http.Post(QStringLiteral("http://") + address, SvrCommBuildBody(request),
                                            QStringLiteral("application/octet-stream; charset=utf-8"),
                                            timeouts.connectMs, timeouts.totalMs);
        // A sealed reply to a registration can only be under the key being registered.
        const QByteArray& replyKey =
            request.type == TSvrCommType::Envelope ? request.keyMaterial : request.data;
        std::optional<TSvrCommReply> reply = SvrCommReadReply(answer.status, answer.body, replyKey);
        // Only a non-200 status gives nothing here; every failure goes to the catch instead.
        if (!reply)
            log(-1, QStringLiteral("Respcode:%1").arg(answer.status), clRed);
        return reply;
    } catch (const KvError& e) {
        log(-1, QStringLiteral("Error on \"%1\". \r\n").arg(address) + e.message(), clRed);
        return std::nullopt;
    }
}
