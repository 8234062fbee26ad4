#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Base64 of RFC 4648 (alphabet with '+' and '/', '=' padding, no line breaks).
QByteArray Base64Encode(QByteArrayView bytes);

// Strict decoding: a length that is not a multiple of 4, a character outside the alphabet, or
// padding anywhere but in the last two places raises KvError.
QByteArray Base64Decode(QByteArrayView text);
