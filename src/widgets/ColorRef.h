#pragma once

#include <QColor>
#include <cstdint>

// Colours of the program are 00BBGGRR values (red 0x0000FF, blue 0xFF0000); the widgets paint
// with QColor.
inline QColor ColorRefToQColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline uint32_t QColorToColorRef(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}
