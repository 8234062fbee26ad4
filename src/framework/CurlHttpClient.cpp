/*
 * Runs blocking GET and POST requests with libcurl's easy interface. Get and Post each take a
 * fresh handle from NewHandle, set their method-specific options, then hand it to Perform. Perform
 * sets the options common to both, runs the transfer, and turns the outcome into a THttpReply or a
 * raised error. The body is collected by WriteBody into a TSink capped at the client's maxBody.
 * When an abort flag is given, OnProgress polls it during the transfer.
 */
#include "framework/CurlHttpClient.h"

#include "framework/KvError.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

struct TSink
{
    QByteArray body;
    qsizetype maxBody = 0;
    // Set by WriteBody so that Perform can report the size limit rather than curl's plain write
    // error.
    bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<TSink*>(user);
    const size_t bytes = size * count;
    // A body that exactly reaches maxBody is accepted. With maxBody 10 and 8 bytes held, a 4-byte
    // chunk gives 12 > 10, so nothing is appended.
    if (sink->body.size() + static_cast<qsizetype>(bytes) > sink->maxBody) {
        sink->overflow = true;
        return 0; // makes curl stop with a write error
    }
    sink->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // The byte counts are ignored; only the flag decides.
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0; // non-zero abandons
}

using THandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

THandle NewHandle()
{
    static std::once_flag once;
    // curl_global_init must run before the first easy handle. call_once makes it run once even
    // when several threads make their first request together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The handle is cleaned up when THandle goes out of scope, including when Perform raises.
    THandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        RaiseError(QStringLiteral("HTTP client cannot be created"));
    return curl;
}

struct TRequestLimits
{
    qsizetype maxBody;
    int connectTimeoutMs;
    int totalTimeoutMs;
};

THttpReply Perform(CURL* curl, const QString& url, const QByteArray& userAgent,
                   const std::atomic<bool>* abort, const TRequestLimits& limits)
{
    char error[CURL_ERROR_SIZE] = {};
    TSink sink;
    sink.maxBody = limits.maxBody;
    const QByteArray url8 = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url8.constData());
    // A URL with any other scheme fails in curl_easy_perform and is raised as an error.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 3xx reply is returned as is, with its status and body.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    if (!userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.constData());
    // Keeps curl from using signals for its timeouts, which several threads with handles of their
    // own require.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An HTTP error status makes curl_easy_perform fail, so it is raised with curl's message
    // rather than returned as a reply.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (abort) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        // curl takes a non-const pointer; OnProgress only loads through it.
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
    }
    // A limit of 0 or less leaves curl's own default in place.
    if (limits.connectTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
    if (limits.totalTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeoutMs));

    const CURLcode rc = curl_easy_perform(curl);
    // Checked before rc, because hitting the cap also surfaces as a curl write error.
    if (sink.overflow)
        RaiseError(QStringLiteral("Reply larger than %1 bytes").arg(limits.maxBody));
    if (rc != CURLE_OK)
        RaiseError(QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc)));
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return THttpReply{status, sink.body};
}

} // namespace

TCurlHttpClient::TCurlHttpClient(qsizetype maxBody, const QByteArray& userAgent,
                                 const std::atomic<bool>* abort)
    : m_maxBody(maxBody), m_userAgent(userAgent), m_abort(abort)
{
}

THttpReply TCurlHttpClient::Get(const QString& url, int totalTimeoutMs)
{
    const THandle curl = NewHandle();
    // Get passes no connect timeout, so only totalTimeoutMs bounds it.
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    return Perform(curl.get(), url, m_userAgent, m_abort, TRequestLimits{m_maxBody, 0, totalTimeoutMs});
}

THttpReply TCurlHttpClient::Post(const QString& url, const QByteArray& body, const QString& contentType,
                                 int connectTimeoutMs, int totalTimeoutMs)
{
    const THandle curl = NewHandle();
    // The header replaces curl's default form content type.
    const QByteArray header = QByteArrayLiteral("Content-Type: ") + contentType.toUtf8();
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, header.constData()), &curl_slist_free_all);
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    // CURLOPT_POSTFIELDS is not copied by curl; body stays alive because Perform returns before
    // this method does. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // headers frees the list only after Perform has returned, as curl requires.
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    return Perform(curl.get(), url, m_userAgent, m_abort,
                   TRequestLimits{m_maxBody, connectTimeoutMs, totalTimeoutMs});
}
