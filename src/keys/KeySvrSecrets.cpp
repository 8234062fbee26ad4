/*
 * Turns the four KeySvr key and IV texts into raw bytes. Each text is checked for its exact length
 * and for every character fitting one byte before the Latin-1 conversion.
 */
#include "keys/KeySvrSecrets.h"

#include "framework/KvError.h"
#include "shared/KeySvrDefaults.h"

namespace {

QByteArray TextBytes(const QString& text, qsizetype size, const char* name)
{
    bool oneByte = true;
    // A single character above 0xFF fails the whole text, because toLatin1 would otherwise turn it
    // into a different byte.
    for (QChar ch : text)
        oneByte = oneByte && ch.unicode() <= 0xFF;
    // The length counts QChar units, so a text that passes gives exactly size bytes.
    if (text.size() != size || !oneByte)
        RaiseError(QStringLiteral("%1 must be %2 characters of one byte each")
                       .arg(QString::fromLatin1(name))
                       .arg(size));
    return text.toLatin1();
}

} // namespace

TKeySvrSecrets KeySvrSecretsFromTexts(const QString& requestKey, const QString& requestIV,
                                      const QString& replyKey, const QString& replyIV)
{
    return TKeySvrSecrets{
        TextBytes(requestKey, 32, "KeySvrRequestKey"),
        TextBytes(requestIV, 16, "KeySvrRequestIV"),
        TextBytes(replyKey, 32, "KeySvrReplyKey"),
        TextBytes(replyIV, 16, "KeySvrReplyIV"),
    };
}

TKeySvrSecrets DefaultKeySvrSecrets()
{
    // The built-in texts go through the same checks as stored ones.
    return KeySvrSecretsFromTexts(
        QString::fromLatin1(KeySvrDefaults::RequestKey), QString::fromLatin1(KeySvrDefaults::RequestIV),
        QString::fromLatin1(KeySvrDefaults::ReplyKey), QString::fromLatin1(KeySvrDefaults::ReplyIV));
}
