#pragma once

#include <QDateTime>
#include <QString>

// One SNTP version 4 exchange over UDP (client mode). The client's own times come from the
// program's Clock, so tests control them.
struct TSntpResult
{
    QDateTime serverTime;    // the server's transmit time (UTC)
    QDateTime clientReceive; // when the reply arrived, by the local clock (UTC)
    qint64 offsetMs = 0;     // server clock minus local clock
    qint64 delayMs = 0;      // round trip, less the server's own time
};

class TSntpClient
{
public:
    QString Host;
    quint16 Port = 123;
    int ReceiveTimeoutMs = 500;

    // Raises KvError when the host cannot be resolved, nothing valid arrives in time, or the
    // reply is not a proper server answer to this request.
    TSntpResult Query() const;
};
