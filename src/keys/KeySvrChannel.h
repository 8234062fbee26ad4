#pragma once

#include "keys/KeySvrSecrets.h"

#include <QString>

// The KeySvr channel's encodings: commands go out as the encrypted, form-encoded query of a GET,
// replies come back as "OK", one further character and encrypted Base64.

// Command text -> query text (UTF-8, PKCS#7 padding, AES-256-CBC, Base64, form encoding).
QString KeySvrEncryptCommand(const QString& command, const TKeySvrSecrets& secrets);

// The GET's URL: the base URL, "/KeySvr?" and the query text.
QString KeySvrUrl(const QString& baseUrl, const QString& query);

// Reply body -> reply plaintext. A body that does not start with "OK" raises KvError with the
// body as its text, control characters escaped and cut to kMaxShownMessage characters; a body whose rest
// cannot be decoded and decrypted raises "Error in Decryption".
QString KeySvrDecryptReply(const QString& reply, const TKeySvrSecrets& secrets);

// Takes the field key (e.g. "a=") out of a working copy of a reply and returns its value without
// surrounding spaces; empty when absent. Asking twice for a key yields a later duplicate.
QString KeySvrField(const QString& key, QString& reply);

// Escaping of the GetKeys fields: codes 0-32, '"', % * , . / : ; = [ \ ] | and codes 128-255
// become '%' and two upper-case hex digits.
QString KeySvrEscape(const QString& text);

// The login's packed program version: v = v * 256 + part over the dot-separated parts, in 32 bits,
// as 8 upper-case hex digits; a part that is not a number counts as 0.
QString PackedVersion(const QString& exeVersion);

// The reply with the value of every top-level field key replaced by "********", so key data for a
// device never reaches a log line.
QString KeySvrMaskField(const QString& reply, const QString& key);
