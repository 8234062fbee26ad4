#pragma once

#include "framework/FormatArg.h"

#include <QString>
#include <vector>

// Printf-style formatting that checks the format against its arguments, so a format string from
// outside (a translation in the language file) can never read a wrong or missing argument.
//
// A conversion is "%" [index ":"] [flags] [width] ["." precision] type:
//   index      decimal; this conversion takes argument index (0-based), the next ones follow it
//   flags      "-" left-justify, "0" pad numbers with zeros
//   width      decimal, at most kMaxFormatWidth; precision likewise
//   d          integer, decimal; precision = least number of digits
//   u          integer as unsigned (a negative value in its type's width)
//   x          integer as unsigned, upper-case hexadecimal; precision = least number of digits
//   s          text; precision = most characters taken
//   f          floating point, fixed; precision = decimals (2 when absent); "." always
//   %%         a "%"
// Anything else raises KvError: a conversion of the wrong kind for its argument, a conversion
// without an argument, an argument no conversion uses, an unknown type (%n, %p, %e, ...), "*",
// a width or precision above kMaxFormatWidth, a "%" at the end.
inline constexpr int kMaxFormatWidth = 1000;

QString FormatText(const QString& format, const std::vector<TFormatArg>& args);
