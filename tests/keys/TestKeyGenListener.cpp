/*
 * Tests the device key generator listener over real loopback TCP connections. The listener is
 * started on a free port and logs through a TLogLines sink. Each test sends message bytes, waits
 * until the log holds enough lines, then checks the log and the last key kept. The cases cover
 * messages split or joined across reads, a bad length, a stalled half message, stopping, unusable
 * addresses and messages sent just before closing.
 */
#include "framework/KvError.h"
#include "keys/DeviceKeyGenListener.h"
#include "keys/KeyGenMessageBytes.h"
#include "keys/LogLines.h"
#include "support/Wait.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

void Send(QTcpSocket& s, const QByteArray& bytes)
{
    s.write(bytes);
    while (s.bytesToWrite() > 0 && s.waitForBytesWritten(2000)) {
    }
}

// Waits (bounded) until the log holds count lines.
bool WaitForLines(const TLogLines& log, size_t count)
{
    return WaitUntil([&] { return log.Lines().size() >= count; });
}

class KeyGenListener : public ::testing::Test
{
protected:
    // Port 0 lets the system choose a free port, which Port() reports.
    void SetUp() override { listener.Start(QStringLiteral("127.0.0.1"), 0); }

    bool Connect(QTcpSocket& s)
    {
        s.connectToHost(QHostAddress::LocalHost, listener.Port());
        return s.waitForConnected(5000);
    }

    // log is declared before listener, so it is built first and destroyed last; the sink held by
    // the listener points at it.
    TLogLines log;
    TDeviceKeyGenListener listener{log.Sink()};
};

} // namespace

TEST_F(KeyGenListener, LogsTheCompileDateAndKeepsTheKey)
{
    ASSERT_TRUE(listener.Active());
    QTcpSocket s;
    ASSERT_TRUE(Connect(s));
    // Two messages on one connection, the second in two pieces.
    const QByteArray second = KeyGenMessageBytes(20, 61, '\x02');
    Send(s, KeyGenMessageBytes(20, 0, '\x01') + second.left(3));
    ASSERT_TRUE(WaitForLines(log, 1));
    Send(s, second.mid(3));
    ASSERT_TRUE(WaitForLines(log, 2));
    const std::vector<TLogLine> lines = log.Lines();
    EXPECT_EQ(lines[0].text, QStringLiteral("New firmware compile: Date= 2000-01-01 00:00:00"));
    EXPECT_EQ(lines[0].colour, clMaroon);
    EXPECT_EQ(lines[0].code, 0);
    EXPECT_EQ(lines[1].text, QStringLiteral("New firmware compile: Date= 2000-01-01 00:01:01"));
    // Only the latest message's key is kept.
    EXPECT_EQ(listener.KeysAES(), QByteArray(16, '\x02'));
}

TEST_F(KeyGenListener, ShortLengthIsAnErrorAndTheKeyIsNotRead)
{
    QTcpSocket s;
    ASSERT_TRUE(Connect(s));
    // n = 19: the run ends after the header; what follows is read as the next message.
    Send(s, KeyGenMessageBytes(19, 0, '\x01').left(6) + KeyGenMessageBytes(20, 0, '\x03'));
    ASSERT_TRUE(WaitForLines(log, 2));
    const std::vector<TLogLine> lines = log.Lines();
    EXPECT_EQ(lines[0].text, QStringLiteral("Fout in DeviceKeyGen message"));
    EXPECT_EQ(lines[0].colour, clRed);
    // Errors are logged with code -1 in red; dates with code 0 in maroon.
    EXPECT_EQ(lines[0].code, -1);
    EXPECT_EQ(lines[1].text, QStringLiteral("New firmware compile: Date= 2000-01-01 00:00:00"));
    EXPECT_EQ(listener.KeysAES(), QByteArray(16, '\x03'));
}

TEST_F(KeyGenListener, HalfAMessageThatStallsIsDroppedAndOthersGoOn)
{
    // With a 200 ms limit, the 10-byte half message times out quickly.
    listener.SetMessageTimeoutMs(200);
    QTcpSocket stalled;
    ASSERT_TRUE(Connect(stalled));
    Send(stalled, KeyGenMessageBytes(20, 0, '\x01').left(10));

    // Another generator is served meanwhile.
    QTcpSocket other;
    ASSERT_TRUE(Connect(other));
    Send(other, KeyGenMessageBytes(20, 0, '\x04'));
    ASSERT_TRUE(WaitForLines(log, 2));
    QStringList texts = log.Texts();
    // Sorted because the two connections' lines can arrive in either order.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Fout in DeviceKeyGen message"),
                                  QStringLiteral("New firmware compile: Date= 2000-01-01 00:00:00")}));
    // The stalled connection was closed.
    EXPECT_TRUE(stalled.state() == QAbstractSocket::UnconnectedState || stalled.waitForDisconnected(5000));
}

TEST_F(KeyGenListener, StopEndsIdleConnections)
{
    QTcpSocket idle;
    ASSERT_TRUE(Connect(idle));
    // Waits until the listener has accepted the connection, so Stop has an open connection to end.
    ASSERT_TRUE(WaitUntil([&] { return listener.Connections() == 1; }));
    listener.Stop();
    EXPECT_FALSE(listener.Active());
    EXPECT_TRUE(idle.state() == QAbstractSocket::UnconnectedState || idle.waitForDisconnected(2000));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(KeyGenListenerStart, RefusesAnAddressItCannotUse)
{
    TLogLines log;
    TDeviceKeyGenListener first(log.Sink());
    first.Start(QStringLiteral("127.0.0.1"), 0);
    TDeviceKeyGenListener second(log.Sink());
    // The first listener holds the port, so binding it again fails. An unparsable address fails as
    // well, and neither attempt leaves the second listener active.
    EXPECT_THROW(second.Start(QStringLiteral("127.0.0.1"), first.Port()), KvError);
    EXPECT_THROW(second.Start(QStringLiteral("not an address"), 0), KvError);
    EXPECT_FALSE(second.Active());
}

TEST_F(KeyGenListener, MessagesSentJustBeforeClosingAreServed)
{
    QTcpSocket s;
    ASSERT_TRUE(Connect(s));
    // 60 s gives 00:01:00 and 3600 s gives 01:00:00. Both messages are already buffered when the
    // peer closes, and both must be served.
    Send(s, KeyGenMessageBytes(20, 60, '\x05') + KeyGenMessageBytes(20, 3600, '\x06'));
    s.disconnectFromHost();
    ASSERT_TRUE(WaitForLines(log, 2));
    EXPECT_EQ(log.Texts(), (QStringList{QStringLiteral("New firmware compile: Date= 2000-01-01 00:01:00"),
                                        QStringLiteral("New firmware compile: Date= 2000-01-01 01:00:00")}));
    EXPECT_EQ(listener.KeysAES(), QByteArray(16, '\x06'));
}
