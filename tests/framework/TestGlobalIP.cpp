/*
 * Tests the public-IP lookup that GlobalIP starts on a background thread. GlobalIP returns the
 * stored address at once, asks the configured server at most once an hour, and stores both the
 * answer and the attempt time in the settings. It keeps the old address when the request fails or
 * the body is not a single line. One test goes through the real HTTP client to a loopback server;
 * the others swap in a fake client and move a MockClock.
 */
#include "framework/AppIni.h"
#include "framework/DayCount.h"
#include "framework/GetGlobalIP.h"
#include "framework/HttpClient.h"
#include "framework/KvError.h"
#include "framework/TimeServer.h"
#include "support/MockClock.h"
#include "support/TempProgram.h"
#include "support/Wait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The public-IP web service, on a free loopback port, answering "203.0.113.7". It reads requests
// byte for byte, so the test sees the user agent exactly as sent (HTTP servers trim the space it
// ends in).
class IpService
{
public:
    IpService()
    {
        // The port is known only after the server thread has bound, so the constructor blocks on
        // the promise; a port of 0 means listen failed.
        std::promise<quint16> bound;
        std::future<quint16> port = bound.get_future();
        m_thread = std::thread([this, &bound] { Serve(bound); });
        m_port = port.get();
    }
    ~IpService()
    {
        m_stop = true;
        m_thread.join();
    }

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int Requests() const { return m_requests.load(); }
    QByteArray LastRequest()
    {
        std::lock_guard lock(m_mutex);
        return m_lastRequest;
    }

private:
    void Serve(std::promise<quint16>& bound)
    {
        QTcpServer server;
        // Port 0 lets the system choose a free port.
        const bool ok = server.listen(QHostAddress::LocalHost, 0);
        bound.set_value(ok ? server.serverPort() : 0);
        // Polling every 20 ms lets the destructor end the loop through m_stop even when no
        // connection arrives.
        while (ok && !m_stop) {
            if (!server.waitForNewConnection(20))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray request;
            // Reads until the blank line that ends the headers, or gives up after 5 s without
            // data.
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
                request += socket->readAll();
            {
                std::lock_guard lock(m_mutex);
                m_lastRequest = request;
            }
            ++m_requests;
            // The Content-Length of 11 matches the length of the body.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\n203.0.113.7");
            socket->waitForBytesWritten(5000);
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(5000);
        }
    }

    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::mutex m_mutex; // guards the last request
    QByteArray m_lastRequest;
};

// The service behind the client seam: answers as told, and fails for an error status as the
// libcurl client does.
class TIpServiceClient : public THttpClient
{
public:
    int Requests() const { return m_requests.load(); }
    QString LastUrl()
    {
        std::lock_guard lock(m_mutex);
        return m_lastUrl;
    }
    void Answer(int status, QByteArray body)
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_body = std::move(body);
    }

    THttpReply Get(const QString& url, int) override
    {
        std::lock_guard lock(m_mutex);
        m_lastUrl = url;
        ++m_requests;
        // A status of 400 or above throws, like the real client, so the lookup sees a failure
        // instead of a body.
        if (m_status >= 400)
            RaiseError(QStringLiteral("The requested URL returned error: %1").arg(m_status));
        return THttpReply{m_status, m_body};
    }
    THttpReply Post(const QString&, const QByteArray&, const QString&, int, int) override
    {
        RaiseError(QStringLiteral("the lookup never posts"));
    }

private:
    std::atomic<int> m_requests{0};
    std::mutex m_mutex; // guards the answer and the last URL
    int m_status = 200;
    QByteArray m_body = "203.0.113.7";
    QString m_lastUrl;
};

class GlobalIPTest : public ::testing::Test
{
protected:
    GlobalIPTest()
    {
        ResetServerClockOffset();
        ClearGlobalIPStop();
        // The fake client serves every lookup unless a test swaps it out; the server URL stored
        // next shows up in LastUrl with the service path appended.
        SetGlobalIPHttpClient(service);
        AppIni().WriteString("sys", "globalIPServer", "http://ip.example/");
    }
    ~GlobalIPTest() override
    {
        SetGlobalIPStop(); // before the clock and the settings go
        // Clearing the stop right away lets the next test's lookup run.
        ClearGlobalIPStop();
        SetGlobalIPHttpClient(nullptr);
    }

    // Waits until the lookup thread has looked at the clock and gone to rest twice more, so it
    // has seen the current time at least once.
    bool LookupRested()
    {
        const int rests = clock.Rests();
        return WaitUntil([&] { return clock.Rests() >= rests + 2; });
    }

    QString Stored() { return AppIni().ReadString("sys", "globalIP", "(none)"); }
    double StoredAttempt() { return AppIni().ReadFloat("sys", "globalIPDT", -1); }
    // Stores an attempt time msAgo before server time, as if an earlier run had tried then.
    void SetLastAttempt(qint64 msAgo)
    {
        AppIni().WriteDateTime("sys", "globalIPDT", ServerNow().addMSecs(-msAgo));
    }

    TempProgram program;
    MockClock clock;
    std::shared_ptr<TIpServiceClient> service = std::make_shared<TIpServiceClient>();
};

constexpr qint64 kMinute = 60000;

} // namespace

// Through libcurl to a service on loopback.
TEST_F(GlobalIPTest, ALookupStoresTheAnswerAndSendsTheUserAgent)
{
    // Clearing the proxy variables makes the client go straight to loopback.
    for (const char* proxy :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(proxy);
    IpService real;
    SetGlobalIPHttpClient(nullptr);
    AppIni().WriteString("sys", "globalIPServer", real.Url());
    // The first call returns the empty stored value and starts the lookup.
    EXPECT_EQ(GlobalIP(), "");
    ASSERT_TRUE(WaitForGlobalIPLookup(10000));
    EXPECT_EQ(real.Requests(), 1);
    const QByteArray request = real.LastRequest();
    EXPECT_TRUE(request.startsWith("GET /json/WhatIsMyIP HTTP/1.1\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains(
        "\r\nUser-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0 \r\n"))
        << request.toStdString();
    EXPECT_EQ(Stored(), "203.0.113.7");
    // The attempt time is stored as a day count; 1e-8 of a day is under a millisecond.
    EXPECT_NEAR(StoredAttempt(), DateTimeToDays(ServerNow()), 1e-8);
    EXPECT_EQ(GlobalIP(), "203.0.113.7");
}

TEST_F(GlobalIPTest, NoLookupUntilTheHourSinceTheLastOneIsOver)
{
    AppIni().WriteString("sys", "globalIP", "198.51.100.1");
    SetLastAttempt(10 * kMinute); // by an earlier run
    EXPECT_EQ(GlobalIP(), "198.51.100.1");
    // Ten minutes after the last attempt nothing is sent; another 50 minutes completes the hour
    // and the lookup runs.
    ASSERT_TRUE(LookupRested());
    EXPECT_EQ(service->Requests(), 0);

    clock.Advance(50 * kMinute);
    ASSERT_TRUE(WaitForGlobalIPLookup(10000));
    EXPECT_EQ(service->Requests(), 1);
    EXPECT_EQ(service->LastUrl(), "http://ip.example/json/WhatIsMyIP");
    EXPECT_EQ(Stored(), "203.0.113.7");
}

TEST_F(GlobalIPTest, AFailedLookupKeepsTheAddressAndWaitsAnotherHour)
{
    AppIni().WriteString("sys", "globalIP", "198.51.100.1");
    service->Answer(503, "busy");
    EXPECT_EQ(GlobalIP(), "198.51.100.1");
    ASSERT_TRUE(WaitUntil([&] { return service->Requests() == 1; }));
    // A failed attempt still records its time, and that time starts the next hour's wait.
    ASSERT_TRUE(WaitUntil([&] { return qAbs(StoredAttempt() - DateTimeToDays(ServerNow())) < 1e-8; }));
    EXPECT_EQ(Stored(), "198.51.100.1");

    service->Answer(200, "203.0.113.8");
    // At 59 minutes no second request is sent; at 60 the lookup runs and the new answer replaces
    // the old one.
    clock.Advance(59 * kMinute);
    ASSERT_TRUE(LookupRested());
    EXPECT_EQ(service->Requests(), 1);
    clock.Advance(kMinute);
    ASSERT_TRUE(WaitForGlobalIPLookup(10000));
    EXPECT_EQ(service->Requests(), 2);
    EXPECT_EQ(Stored(), "203.0.113.8");
}

TEST_F(GlobalIPTest, ABodyThatWouldBreakTheSettingsIsNotStored)
{
    AppIni().WriteString("sys", "globalIP", "198.51.100.1");
    // Stored as it is, a body with line breaks would add a section to the INI file.
    service->Answer(200, "203.0.113.9\r\n[KeysTool]\r\nPwd=x");
    GlobalIP();
    ASSERT_TRUE(WaitUntil([&] { return service->Requests() == 1; }));
    SetGlobalIPStop();
    EXPECT_EQ(Stored(), "198.51.100.1");
    EXPECT_FALSE(AppIni().SectionExists("KeysTool"));
}

TEST(GlobalIPFromBody, Cases)
{
    EXPECT_EQ(GlobalIPFromBody("203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(GlobalIPFromBody("203.0.113.7\n"), "203.0.113.7");
    EXPECT_EQ(GlobalIPFromBody("203.0.113.7\r\n"), "203.0.113.7");
    EXPECT_EQ(GlobalIPFromBody("{\"ip\":\"203.0.113.7\"}"), "{\"ip\":\"203.0.113.7\"}"); // as received
    EXPECT_EQ(GlobalIPFromBody(""), "");
    // A tab, a line break inside the text, more than one trailing line break or a NUL byte makes
    // the body refused; one trailing \n or \r\n is trimmed, and anything else is kept as received.
    EXPECT_EQ(GlobalIPFromBody("203.0.113.7\tf=1"), std::nullopt);
    EXPECT_EQ(GlobalIPFromBody("a\r\nb"), std::nullopt);
    EXPECT_EQ(GlobalIPFromBody("a\n\n"), std::nullopt);
    EXPECT_EQ(GlobalIPFromBody(QByteArray("a\0b", 3)), std::nullopt);
}
