#include "framework/SntpClient.h"

#include "framework/Clock.h"
#include "framework/KvError.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>

namespace {

constexpr qint64 kNtpToUnixSeconds = 2208988800LL; // 1900-01-01 to 1970-01-01
constexpr int kPacketSize = 48;
constexpr int kOriginateAt = 24;
constexpr int kReceiveAt = 32;
constexpr int kTransmitAt = 40;

// 64-bit NTP time stamp (seconds since 1900, 32-bit fraction) of a UTC instant in milliseconds.
quint64 ToNtp(qint64 unixMs)
{
    const qint64 ms = unixMs + kNtpToUnixSeconds * 1000;
    const auto seconds = static_cast<quint64>(ms / 1000) & 0xFFFFFFFFULL;
    const auto fraction = (static_cast<quint64>(ms % 1000) << 32) / 1000;
    return (seconds << 32) | fraction;
}

// The reverse. Seconds with the top bit clear belong to the era that starts in 2036.
qint64 FromNtp(quint64 stamp)
{
    qint64 seconds = static_cast<qint64>(stamp >> 32);
    if (seconds < 0x80000000LL)
        seconds += 0x100000000LL;
    const qint64 ms = static_cast<qint64>(((stamp & 0xFFFFFFFFULL) * 1000 + 0x80000000ULL) >> 32);
    return (seconds - kNtpToUnixSeconds) * 1000 + ms;
}

quint64 StampAt(const QByteArray& packet, int at)
{
    return qFromBigEndian<quint64>(packet.constData() + at);
}

// A reply is taken only when it answers this request: a server-mode packet that echoes our
// transmit time, from a synchronised server (leap indicator not 3, stratum 1 to 15).
bool IsAnswer(const QByteArray& packet, const QByteArray& request)
{
    if (packet.size() < kPacketSize)
        return false;
    const auto first = static_cast<quint8>(packet.at(0));
    const int leap = first >> 6;
    const int version = (first >> 3) & 7;
    const int mode = first & 7;
    const auto stratum = static_cast<quint8>(packet.at(1));
    return mode == 4 && version >= 1 && version <= 4 && leap != 3 && stratum >= 1 && stratum <= 15 &&
           packet.mid(kOriginateAt, 8) == request.mid(kTransmitAt, 8) && StampAt(packet, kTransmitAt) != 0;
}

} // namespace

TSntpResult TSntpClient::Query() const
{
    const QHostInfo info = QHostInfo::fromName(Host);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        RaiseError(QStringLiteral("SNTP: cannot resolve %1: %2").arg(Host, info.errorString()));
    const QHostAddress address = info.addresses().constFirst();

    QUdpSocket socket;
    const qint64 t1 = Clock::currentDateTimeUtc().toMSecsSinceEpoch();
    QByteArray request(kPacketSize, '\0');
    request[0] = static_cast<char>((4 << 3) | 3); // version 4, client mode
    qToBigEndian(ToNtp(t1), request.data() + kTransmitAt);
    if (socket.writeDatagram(request, address, Port) != request.size())
        RaiseError(QStringLiteral("SNTP: cannot send to %1: %2").arg(Host, socket.errorString()));

    const QDeadlineTimer deadline(ReceiveTimeoutMs);
    while (true) {
        while (!socket.hasPendingDatagrams()) {
            if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                RaiseError(QStringLiteral("SNTP: no answer from %1").arg(Host));
        }
        const QNetworkDatagram datagram = socket.receiveDatagram();
        if (datagram.senderAddress().isEqual(address, QHostAddress::TolerantConversion) &&
            datagram.senderPort() == Port && IsAnswer(datagram.data(), request)) {
            const qint64 t4 = Clock::currentDateTimeUtc().toMSecsSinceEpoch();
            const qint64 t2 = FromNtp(StampAt(datagram.data(), kReceiveAt));
            const qint64 t3 = FromNtp(StampAt(datagram.data(), kTransmitAt));
            TSntpResult result;
            result.serverTime = QDateTime::fromMSecsSinceEpoch(t3, Qt::UTC);
            result.clientReceive = QDateTime::fromMSecsSinceEpoch(t4, Qt::UTC);
            result.offsetMs = ((t2 - t1) + (t3 - t4)) / 2;
            result.delayMs = (t4 - t1) - (t3 - t2);
            return result;
        }
        // Anything else (a stray or forged packet) is dropped and the wait goes on.
    }
}
