/*
 * Runs one blocking GET through libcurl; the callbacks share a TTransfer that collects the body up
 * to its cap and carries the stop flag, and every failing curl code, including those the callbacks
 * cause, becomes KvError.
 */
#include "framework/HttpGet.h"

#include "framework/KvError.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

constexpr long kConnectTimeoutMs = 10000;
constexpr long kTotalTimeoutMs = 30000;

struct TTransfer
{
    QByteArray body;
    qsizetype maxBody = 0;
    const std::atomic<bool>* stop = nullptr;
};

// The sum of all pieces is checked: with maxBody 1024, a 1000-byte piece after a 100-byte one
// stops the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + static_cast<qsizetype>(bytes) > transfer->maxBody)
        return 0; // ends the transfer with a write error
    transfer->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// A nonzero return makes curl abort the transfer, so a set stop flag surfaces as a failed perform
// and a KvError.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<TTransfer*>(user)->stop->load() ? 1 : 0;
}

} // namespace

THttpReply HttpGet(const QString& url, const QByteArray& userAgent, const std::atomic<bool>& stop,
                   qsizetype maxBody)
{
    static std::once_flag globalInit;
    // The process-wide init runs once, before the first handle is made.
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        RaiseError(QStringLiteral("HTTP: cannot start a request to %1").arg(url));

    TTransfer transfer;
    transfer.maxBody = maxBody;
    transfer.stop = &stop;
    const QByteArray urlBytes = url.toUtf8();
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which matters when this runs off the
    // main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK)
        RaiseError(
            QStringLiteral("HTTP GET %1 failed: %2").arg(url, QString::fromUtf8(curl_easy_strerror(rc))));
    THttpReply reply;
    // Read only after a successful perform; a 404 or 500 comes back as a reply, not as an error.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = transfer.body;
    return reply;
}
