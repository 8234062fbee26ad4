#pragma once

#include "bus/KVMessageRec.h"

#include <cstdint>

// Colours of the terminal window, as 00BBGGRR values; the line colours are the bus's.
namespace TerminalColors {
inline constexpr uint32_t Black = clBlack;
inline constexpr uint32_t Red = clRed;
inline constexpr uint32_t Green = clGreen;
inline constexpr uint32_t Blue = clBlue;
inline constexpr uint32_t Maroon = clMaroon;
inline constexpr uint32_t DataBackground = 0xD0F0F0; // panes, list and plots
// The list control's own row colour (normal or selected), not a colour value.
inline constexpr uint32_t RowDefault = 1;
} // namespace TerminalColors
