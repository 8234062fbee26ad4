#pragma once

#include <cstdint>

// The program's colours, as 00BBGGRR values (red in the low byte), in one table.

// Lines on the message bus and in the panes.
inline constexpr uint32_t clBlack = 0x000000;
inline constexpr uint32_t clRed = 0x0000FF;    // errors
inline constexpr uint32_t clGreen = 0x008000;  // answers from the device, completed steps
inline constexpr uint32_t clBlue = 0xFF0000;   // frames sent to the device
inline constexpr uint32_t clMaroon = 0x000080; // notices of the keys tool
inline constexpr uint32_t clNavy = 0x800000;   // the terminal window's own texts

// The light cream of the terminal window's data areas (panes, value list, plots).
inline constexpr uint32_t clDataBackground = 0xD0F0F0;

// The window colours' values after library start-up (TagColor1-3, see WindowColors.h).
inline constexpr uint32_t kTagColor1Default = 15389113; // red 185, green 209, blue 234
inline constexpr uint32_t kTagColor2Default = 13693168; // red 240, green 240, blue 208
inline constexpr uint32_t kTagColor3Default = 15918295; // red 215, green 228, blue 242
