/*
 * Runs one numbered SvrComm command under the installation's client key, and recovers once when
 * the server reports that key as unknown. Exchange fills an envelope request from TClientKeys and
 * the fixed account. SvrCommand loads the keys and tries once; on code -2 it makes a new key,
 * sends it in an RSA registration under the server key carried in the reply's data, then retries.
 * LogOutcome writes one coloured line for the recognised codes.
 */
#include "keys/SvrCommand.h"

#include "keys/ClientKeys.h"
#include "keys/KeysSettings.h"
#include "shared/KeySvrDefaults.h"

namespace {

// Command number of the key registration request.
constexpr int32_t kRegisterKey = 1;
// Reply code for a client key the server does not know.
constexpr int32_t kUnknownKey = -2;

std::optional<TSvrCommReply> Exchange(const QString& address, int32_t number, const QString& text,
                                      const QByteArray& input, const TKeysLog& log, const TSvrCommEnv& env,
                                      const TSvrCommTimeouts& timeouts)
{
    // The singleton is read on each call, after LoadClientKeys, so Id and Key reflect the latest
    // load.
    const TClientKeys& keys = TClientKeys::Instance();
    TSvrCommRequest request;
    request.type = TSvrCommType::Envelope;
    request.clientId = keys.Id();
    request.company = QString::fromLatin1(KeySvrDefaults::SvrCommCompany);
    request.user = QString::fromLatin1(KeySvrDefaults::SvrCommUser);
    request.password = env.password;
    request.command = number;
    request.text = text;
    request.data = input;
    request.keyMaterial = keys.Key();
    return SvrCommExchange(*env.http, address, request, timeouts, log);
}

void LogOutcome(const TSvrCommReply& reply, const TKeysLog& log)
{
    // Codes outside this table produce no line.
    static const struct
    {
        int32_t code;
        const char* text;
        uint32_t colour;
    } outcomes[] = {
        {0, "SvrComm OK ", clGreen},         {-1, "SvrComm Service Err ", clRed},
        {-2, "SvrComm Invalid AES ", clRed}, {-3, "SvrComm Invalid Login ", clRed},
        {-4, "SvrComm Invalid Cmd ", clRed},
    };
    for (const auto& o : outcomes) {
        if (o.code == reply.code)
            log(reply.code, QString::fromLatin1(o.text) + reply.text, o.colour);
    }
}

} // namespace

std::optional<TSvrCommReply> SvrCommand(int32_t number, const QString& text, const QByteArray& input,
                                        const TKeysLog& log, const TSvrCommEnv& env)
{
    const QString address = KeysSettings::SvrCommAddress();
    const TSvrCommTimeouts timeouts{KeysSettings::SvrCommConnectTimeoutMs(),
                                    KeysSettings::SvrCommTimeoutMs()};
    LoadClientKeys(false, env.volumeSerial());
    std::optional<TSvrCommReply> reply = Exchange(address, number, text, input, log, env, timeouts);

    if (reply && reply->code == kUnknownKey) {
        // Copied out because reply is overwritten by the retry.
        const QByteArray serverKey = reply->data;
        log(0, QStringLiteral("Generating key and writing to server using RSA"), clGreen);
        // Id and Key are read only after this reload, so the registration carries the new
        // identifier and key together.
        LoadClientKeys(true, env.volumeSerial());
        TSvrCommRequest registration;
        registration.type = TSvrCommType::Rsa;
        registration.clientId = TClientKeys::Instance().Id();
        registration.command = kRegisterKey;
        registration.text = env.machineInfo();
        // The new client key travels as data. SvrCommExchange uses request.data as the reply key
        // for non-envelope requests.
        registration.data = TClientKeys::Instance().Key();
        registration.keyMaterial = serverKey;
        // Its outcome is not examined: the retry shows whether the server took the key.
        SvrCommExchange(*env.http, address, registration, timeouts, log);
        log(0, QStringLiteral("Retrying original command..."), clGreen);
        // Only one retry: a second -2 is returned as it is, with no further registration.
        reply = Exchange(address, number, text, input, log, env, timeouts);
    }
    if (reply)
        LogOutcome(*reply, log);
    return reply;
}
