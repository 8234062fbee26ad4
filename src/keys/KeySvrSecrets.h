#pragma once

#include <QByteArray>
#include <QString>

// The four cipher texts of the KeySvr channel, as key and IV bytes (each character's code is one
// byte; no key derivation).
struct TKeySvrSecrets
{
    QByteArray requestKey; // 32 bytes
    QByteArray requestIV;  // 16 bytes
    QByteArray replyKey;   // 32 bytes
    QByteArray replyIV;    // 16 bytes
};

// Takes the four texts as stored; a text of the wrong length or with characters beyond one byte
// raises KvError naming it (the name of its credentials key).
TKeySvrSecrets KeySvrSecretsFromTexts(const QString& requestKey, const QString& requestIV,
                                      const QString& replyKey, const QString& replyIV);

// The compiled-in values.
TKeySvrSecrets DefaultKeySvrSecrets();
