#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// Appends one coloured line to the terminal window's Events pane.
using TEventsLine = std::function<void(const QString& text, uint32_t color)>;
