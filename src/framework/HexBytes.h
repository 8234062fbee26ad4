#pragma once

#include <QByteArray>
#include <QString>

// Converts hex text (either case) into bytes. Returns the byte count, or -1 for a text of odd
// length (bytes is then left as it was). A pair that is not hex raises KvError.
int HexToBytes(const QString& text, QByteArray& bytes);

// True when text is exactly `digits` hex digits of either case (a key, an AppEUI).
bool IsHexText(const QString& text, qsizetype digits);
