/*
 * Makes the blocking THttpClient calls run through WindowWait::RunWhileWaiting. Each Get or Post
 * packs its arguments into a request, and Request runs it on the worker against a client the
 * factory builds there.
 */
#include "framework/WaitingHttpClient.h"

#include "framework/CurlHttpClient.h"
#include "framework/WindowWait.h"

namespace {

// Runs request on a worker with a client of its own; the reply is shared with the worker, which
// may outlive the wait when the program closes.
THttpReply Request(const TWaitingHttpClient::TFactory& factory,
                   std::function<THttpReply(THttpClient&)> request)
{
    // The worker writes the reply through this shared pointer, so the slot stays valid if the
    // worker finishes after an abandoned wait has already returned by raising.
    auto reply = std::make_shared<THttpReply>();
    WindowWait::RunWhileWaiting(
        [factory, request = std::move(request), reply](const std::atomic<bool>& abandon) {
            *reply = request(*factory(&abandon));
        });
    return *reply;
}

} // namespace

std::shared_ptr<THttpClient> TWaitingHttpClient::CurlClient(const std::atomic<bool>* abandon)
{
    return std::make_shared<TCurlHttpClient>(TCurlHttpClient::kDefaultMaxBody,
                                             QByteArrayLiteral("KV2907 tool"), abandon);
}

// An empty factory falls back to CurlClient.
TWaitingHttpClient::TWaitingHttpClient(TFactory factory)
    : m_factory(factory ? std::move(factory) : TFactory(CurlClient))
{
}

THttpReply TWaitingHttpClient::Get(const QString& url, int totalTimeoutMs)
{
    return Request(m_factory,
                   [url, totalTimeoutMs](THttpClient& http) { return http.Get(url, totalTimeoutMs); });
}

THttpReply TWaitingHttpClient::Post(const QString& url, const QByteArray& body, const QString& contentType,
                                    int connectTimeoutMs, int totalTimeoutMs)
{
    // [=] copies url, body and contentType into the request, because the worker may outlive the
    // caller's arguments.
    return Request(m_factory, [=](THttpClient& http) {
        return http.Post(url, body, contentType, connectTimeoutMs, totalTimeoutMs);
    });
}
