#pragma once

#include <QByteArray>
#include <QString>

struct THttpReply
{
    long status = 0;
    QByteArray body;
};

// The blocking HTTP client of the program (the key-server channels, the public-IP lookup). A
// connection failure, a time-out, an error status (400 and above), an abandoned request or a body
// beyond the client's cap raises KvError with the client's text. Tests hand in clients of their
// own to script answers and inject failures.
class THttpClient
{
public:
    virtual ~THttpClient() = default;

    // totalTimeoutMs bounds the whole request (0: no bound).
    virtual THttpReply Get(const QString& url, int totalTimeoutMs) = 0;
    virtual THttpReply Post(const QString& url, const QByteArray& body, const QString& contentType,
                            int connectTimeoutMs, int totalTimeoutMs) = 0;
};
