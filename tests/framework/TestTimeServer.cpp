#include "support/Wait.h"
#include "framework/Clock.h"
#include "framework/TimeServer.h"
#include "support/MockClock.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr qint64 kNtpEpochOffsetMs = 2208988800LL * 1000;

quint64 ToNtp(qint64 unixMs)
{
    const qint64 ms = unixMs + kNtpEpochOffsetMs;
    return (static_cast<quint64>(ms / 1000) << 32) | ((static_cast<quint64>(ms % 1000) << 32) / 1000);
}

struct TReplyPlan
{
    qint64 serverAheadMs = 0; // the server's clock against the test clock
    qint64 clockStepMs = 0;   // the test clock moves on this far while the request is "on the way"
    int stratum = 1;
    bool echoOriginate = true;
    bool answer = true;
};

// A small SNTP server on a loopback address, answering from its own thread as the plan says.
class SntpResponder
{
public:
    SntpResponder(MockClock& clock, const QString& address = QStringLiteral("127.0.0.1"), quint16 port = 0)
        : m_clock(clock)
    {
        std::promise<quint16> bound;
        std::future<quint16> boundPort = bound.get_future();
        m_thread = std::thread([this, address, port, &bound] { Serve(address, port, bound); });
        m_port = boundPort.get();
    }
    ~SntpResponder()
    {
        m_stop = true;
        Release();
        m_thread.join();
    }

    quint16 Port() const { return m_port; }
    void SetPlan(const TReplyPlan& plan)
    {
        std::lock_guard lock(m_mutex);
        m_plan = plan;
    }
    int Requests() const { return m_requests.load(); }

    // Holding: a request is kept unanswered until Release.
    void Hold() { m_hold = true; }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_hold = false;
        m_released.notify_all();
    }

private:
    void Serve(const QString& address, quint16 port, std::promise<quint16>& bound)
    {
        QUdpSocket socket;
        const bool ok = socket.bind(QHostAddress(address), port);
        bound.set_value(ok ? socket.localPort() : 0);
        while (ok && !m_stop) {
            if (!socket.waitForReadyRead(20))
                continue;
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = socket.receiveDatagram();
                ++m_requests;
                TReplyPlan plan;
                {
                    std::unique_lock lock(m_mutex);
                    m_released.wait_for(lock, std::chrono::seconds(10), [this] { return !m_hold || m_stop; });
                    plan = m_plan;
                }
                if (!plan.answer)
                    continue;
                m_clock.Advance(plan.clockStepMs);
                const qint64 serverNow = Clock::currentDateTimeUtc().toMSecsSinceEpoch() + plan.serverAheadMs;
                QByteArray reply(48, '\0');
                reply[0] = static_cast<char>((4 << 3) | 4);
                reply[1] = static_cast<char>(plan.stratum);
                if (plan.echoOriginate)
                    reply.replace(24, 8, request.data().mid(40, 8));
                qToBigEndian(ToNtp(serverNow), reply.data() + 32);
                qToBigEndian(ToNtp(serverNow), reply.data() + 40);
                socket.writeDatagram(reply, request.senderAddress(), request.senderPort());
            }
        }
    }

    MockClock& m_clock;
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::mutex m_mutex; // guards m_plan and the hold
    std::condition_variable m_released;
    TReplyPlan m_plan;
    bool m_hold = false;
};

class TimeServerTest : public ::testing::Test
{
protected:
    TimeServerTest() { ResetServerClockOffset(); }
    ~TimeServerTest() override { ResetServerClockOffset(); }

    TTimeServerConfig Config(quint16 port, int receiveTimeoutMs = 200) const
    {
        return TTimeServerConfig{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), port,
                                 receiveTimeoutMs};
    }

    MockClock clock;
};

} // namespace

TEST_F(TimeServerTest, AValidAnswerSetsTheOffsetAndWaitsSixHours)
{
    SntpResponder responder(clock);
    responder.SetPlan({.serverAheadMs = 90500});
    TTimeServer server(Config(responder.Port()));
    server.Synchronise();

    EXPECT_TRUE(server.Valid());
    EXPECT_EQ(ServerClockOffsetMs(), 90500);
    EXPECT_EQ(ServerNow(), Clock::currentDateTime().addMSecs(90500));
    EXPECT_EQ(server.Now(), ServerNow());
    EXPECT_EQ(server.CET(), Clock::currentDateTime().addMSecs(90500));
    EXPECT_EQ(server.TmOut(), 21600000);
    EXPECT_EQ(server.Host1(), "127.0.0.1");
}

TEST_F(TimeServerTest, ABadSynchronisationKeepsTheOffsetAndSwapsTheHosts)
{
    const qint64 twoDays = 2LL * 86400000;
    const struct
    {
        const char* what;
        TReplyPlan plan;
        bool valid;
    } cases[] = {
        {"prompt answer", {}, true},
        {"delay of exactly one second", {.clockStepMs = 1000}, true},
        {"delay over one second", {.clockStepMs = 1001}, false},
        {"server two days ahead", {.serverAheadMs = twoDays}, true},
        {"server more than two days ahead", {.serverAheadMs = twoDays + 1000}, false},
        {"server more than two days behind", {.serverAheadMs = -twoDays - 1000}, false},
        {"unsynchronised server (stratum 0)", {.stratum = 0}, false},
        {"answer to another request", {.echoOriginate = false}, false},
        {"no answer", {.answer = false}, false},
    };
    SntpResponder responder(clock);
    for (const auto& c : cases) {
        ResetServerClockOffset();
        responder.SetPlan(c.plan);
        TTimeServer server(Config(responder.Port(), 100));
        server.Synchronise();
        EXPECT_EQ(server.Valid(), c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(ServerClockOffsetMs(), c.plan.serverAheadMs + c.plan.clockStepMs / 2) << c.what;
            EXPECT_EQ(server.Host1(), "127.0.0.1") << c.what;
            EXPECT_EQ(server.TmOut(), 21600000) << c.what;
        } else {
            EXPECT_EQ(ServerClockOffsetMs(), 0) << c.what;
            EXPECT_EQ(server.Host1(), "localhost") << c.what;
            EXPECT_EQ(server.Host2(), "127.0.0.1") << c.what;
            EXPECT_EQ(server.TmOut(), 60000) << c.what;
        }
    }
}

TEST_F(TimeServerTest, AfterAFailureTheOtherServerIsAsked)
{
    SntpResponder slow(clock, QStringLiteral("127.0.0.1"));
    SntpResponder good(clock, QStringLiteral("127.0.0.2"), slow.Port());
    ASSERT_NE(good.Port(), 0) << "port of the first responder taken on 127.0.0.2";
    slow.SetPlan({.serverAheadMs = 5000, .clockStepMs = 1500});
    good.SetPlan({.serverAheadMs = -7000});

    TTimeServer server({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), slow.Port(), 200});
    server.Synchronise();
    EXPECT_FALSE(server.Valid());
    EXPECT_EQ(ServerClockOffsetMs(), 0);
    server.Synchronise();
    EXPECT_TRUE(server.Valid());
    EXPECT_EQ(ServerClockOffsetMs(), -7000);
    EXPECT_EQ(slow.Requests(), 1);
    EXPECT_EQ(good.Requests(), 1);
    EXPECT_EQ(server.Host1(), "127.0.0.2");
}

TEST_F(TimeServerTest, NoNetworkIsQuiet)
{
    // A port nobody listens on: the answer never comes (or the system refuses at once).
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 closed = probe.localPort();
    probe.close();

    TTimeServer server({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), closed, 100});
    server.Synchronise();
    EXPECT_FALSE(server.Valid());
    EXPECT_EQ(server.TmOut(), 60000);
    EXPECT_EQ(ServerNow(), Clock::currentDateTime());
}

TEST_F(TimeServerTest, TheThreadNeverMakesServerNowWaitForAnExchange)
{
    SntpResponder responder(clock);
    responder.SetPlan({.serverAheadMs = 60000});
    responder.Hold();
    {
        // A long receive time-out: the exchange stays open until the responder is released.
        TTimeServer server(Config(responder.Port(), 10000));
        server.start(); // the first synchronisation is due at once
        ASSERT_TRUE(WaitUntil([&] { return responder.Requests() == 1; }));

        const QDateTime now = ServerNow();
        EXPECT_EQ(server.SyncCount(), 0); // ServerNow returned while the exchange was open
        EXPECT_EQ(now, Clock::currentDateTime());

        responder.Release();
        ASSERT_TRUE(WaitUntil([&] { return server.SyncCount() == 1; }));
        EXPECT_EQ(ServerNow(), Clock::currentDateTime().addMSecs(60000));
        EXPECT_EQ(responder.Requests(), 1); // the next one is six hours away
    }                                       // the destructor stops the thread
}
