#pragma once

#include "framework/HttpGet.h" // THttpReply

#include <QByteArray>
#include <QString>

// The blocking HTTP client of the key-server channels. A connection failure, a time-out, an error
// status (400 and above) or a body beyond the client's cap raises KvError with the client's text.
// Tests hand in clients of their own to inject failures.
class THttpClient
{
public:
    virtual ~THttpClient() = default;

    // totalTimeoutMs bounds the whole request (0: no bound).
    virtual THttpReply Get(const QString& url, int totalTimeoutMs) = 0;
    virtual THttpReply Post(const QString& url, const QByteArray& body, const QString& contentType,
                            int connectTimeoutMs, int totalTimeoutMs) = 0;
};
