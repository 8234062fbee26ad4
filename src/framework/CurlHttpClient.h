#pragma once

#include "framework/HttpClient.h"

#include <atomic>

// THttpClient on libcurl's blocking easy interface; each request uses a handle of its own, so one
// object may serve several threads. Only http and https URLs are followed; redirects are not.
class TCurlHttpClient : public THttpClient
{
public:
    static constexpr qsizetype kDefaultMaxBody = 16 * 1024 * 1024;

    // Bodies larger than maxBody bytes fail instead of filling memory. Requests carry userAgent
    // (empty: none). A request in progress is abandoned as soon as *abort becomes true.
    explicit TCurlHttpClient(qsizetype maxBody = kDefaultMaxBody,
                             const QByteArray& userAgent = QByteArrayLiteral("KV2907 tool"),
                             const std::atomic<bool>* abort = nullptr);

    THttpReply Get(const QString& url, int totalTimeoutMs) override;
    THttpReply Post(const QString& url, const QByteArray& body, const QString& contentType,
                    int connectTimeoutMs, int totalTimeoutMs) override;

private:
    qsizetype m_maxBody;
    QByteArray m_userAgent;
    const std::atomic<bool>* m_abort;
};
