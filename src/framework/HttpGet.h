#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>

struct THttpReply
{
    long status = 0;
    QByteArray body;
};

// A blocking HTTP(S) GET with the given user agent. Redirects are not followed. The request is
// abandoned when stop becomes true or the body grows beyond maxBody bytes; that, and every
// network failure, raises KvError. Any status code the server sends is a reply.
THttpReply HttpGet(const QString& url, const QByteArray& userAgent, const std::atomic<bool>& stop,
                   qsizetype maxBody);
