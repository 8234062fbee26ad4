#pragma once

#include <QString>
#include <cstdint>

// Number texts as the device, the key server and the settings write them: decimal, "$" or "0x"
// hex, an "h" suffix for hex, a "0b" prefix or "b" suffix for base 2 (prefixes and suffixes are
// case-sensitive). The text is trimmed first.
int32_t StrToIntX(const QString& text);                 // raises KvError on bad text
int32_t StrToIntDefX(const QString& text, int32_t def); // def on bad text
int64_t StrToInt64X(const QString& text);               // raises KvError on bad text

// Accepts "," and "." as the decimal separator; raises KvError on bad text.
double StrToFloatX(const QString& text);

// The decimal text of value, padded in front with spaces to width (never shortened).
QString PadLeft(int64_t value, int width);
