#pragma once

#include <QByteArray>
#include <QString>

// The device and the key server speak Windows-1252; these convert at that boundary.
QString AnsiToString(const QByteArray& bytes);
QByteArray StringToAnsi(const QString& text);

// "Each byte one character": byte b becomes U+00bb and back (characters above U+00FF become '?').
QString BytesToLatin1Text(const QByteArray& bytes);
QByteArray Latin1TextToBytes(const QString& text);
