#pragma once

#include <cstdint>

// Colours of the terminal window, as 00BBGGRR values.
namespace TerminalColors {
inline constexpr uint32_t Black = 0x000000;
inline constexpr uint32_t Red = 0x0000FF;
inline constexpr uint32_t Green = 0x008000;
inline constexpr uint32_t Blue = 0xFF0000;
inline constexpr uint32_t Maroon = 0x000080;
inline constexpr uint32_t DataBackground = 0xD0F0F0; // panes, list and plots
// The list control's own row colour (normal or selected), not a colour value.
inline constexpr uint32_t RowDefault = 1;
} // namespace TerminalColors
