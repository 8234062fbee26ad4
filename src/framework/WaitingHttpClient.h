#pragma once

#include "framework/HttpClient.h"

#include <atomic>
#include <functional>
#include <memory>

// The HTTP client of the windows: callers see a blocking client, but each request runs on a worker
// while the window thread waits without freezing (WindowWait.h). Every request gets a client of
// its own from the factory (called on the worker), which hands it the request's abandon flag, so
// closing the program ends a request in progress. The default factory makes libcurl clients.
class TWaitingHttpClient : public THttpClient
{
public:
    using TFactory = std::function<std::shared_ptr<THttpClient>(const std::atomic<bool>* abandon)>;

    explicit TWaitingHttpClient(TFactory factory = {});

    // The default factory: a libcurl client that gives up once abandon is raised.
    static std::shared_ptr<THttpClient> CurlClient(const std::atomic<bool>* abandon);

    THttpReply Get(const QString& url, int totalTimeoutMs) override;
    THttpReply Post(const QString& url, const QByteArray& body, const QString& contentType,
                    int connectTimeoutMs, int totalTimeoutMs) override;

private:
    TFactory m_factory;
};
