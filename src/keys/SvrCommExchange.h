#pragma once

#include "framework/HttpClient.h"
#include "keys/KeysLog.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The SvrComm channel: numbered binary commands, zlib-compressed, sealed with the client key
// (type 3) or encrypted with the server's RSA key (type 2), POSTed to "http://" + the address.

enum class TSvrCommType : uint8_t
{
    Plain = 1, // replies only
    Rsa = 2,   // requests only
    Envelope = 3,
};

struct TSvrCommRequest
{
    TSvrCommType type = TSvrCommType::Envelope;
    QByteArray clientId; // 16 bytes
    QString company;     // credentials: type 3 only
    QString user;
    QString password;
    int32_t command = 0;
    QString text;
    QByteArray data;
    QByteArray keyMaterial; // the client key (type 3) or the server's public key (type 2)
};

struct TSvrCommReply
{
    int32_t code = 0;
    QString text;
    QByteArray data;
};

struct TSvrCommTimeouts
{
    int connectMs = 3000;
    int totalMs = 30000;
};

// The request body, compressed. Raises KvError ("AES Encrypting error: ..." for the envelope).
QByteArray SvrCommBuildBody(const TSvrCommRequest& request);

// Reads a reply body (steps after the POST). Returns the reply for status 200 and nothing for
// another status whose body still opens; raises KvError with the channel's texts otherwise.
// clientKey is needed for type-3 replies only.
std::optional<TSvrCommReply> SvrCommReadReply(long status, QByteArray body, const QByteArray& clientKey);

// One exchange with its reporting: a failure logs "Error on \"<address>\". \r\n" and the message,
// a non-200 status logs "Respcode:" and the status; both give nothing.
std::optional<TSvrCommReply> SvrCommExchange(THttpClient& http, const QString& address,
                                             const TSvrCommRequest& request, const TSvrCommTimeouts& timeouts,
                                             const TKeysLog& log);
