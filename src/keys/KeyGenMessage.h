#pragma once

#include <QString>
#include <cstdint>

// A key generator's message: one unused byte, n (the length of what follows, at least 20), the
// compile time t (unsigned 32-bit, little-endian) and the 16-byte key.
inline constexpr int kKeyGenHeaderSize = 6; // unused byte, n, t
inline constexpr int kKeyGenKeySize = 16;
inline constexpr int kKeyGenMinLength = 20;

// t as the generator counts it (seconds in a calendar of 31-day months and 12-month years from
// 1 January 2000): "yyyy-mm-dd hh:mm:ss".
QString CompileDateText(uint32_t t);
