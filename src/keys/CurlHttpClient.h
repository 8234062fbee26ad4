#pragma once

#include "keys/HttpClient.h"

// THttpClient on libcurl's blocking easy interface; each request uses a handle of its own, so one
// object may serve several threads. Only http and https URLs are followed.
class TCurlHttpClient : public THttpClient
{
public:
    // Bodies larger than maxBody bytes fail instead of filling memory.
    explicit TCurlHttpClient(qsizetype maxBody = 16 * 1024 * 1024);

    THttpReply Get(const QString& url, int totalTimeoutMs) override;
    THttpReply Post(const QString& url, const QByteArray& body, const QString& contentType,
                    int connectTimeoutMs, int totalTimeoutMs) override;

private:
    qsizetype m_maxBody;
};
