#pragma once

#include "framework/Colors.h" // the colours of log lines

#include <QString>
#include <cstdint>
#include <functional>

// Where the key-server client and the keys tool send their log lines: code (0 information, -1
// error, or a SvrComm reply code), text and colour (00BBGGRR). The keys tool posts them on the
// message bus; tests collect them. Called on the thread that logs (the listener's connection
// threads too), so a sink must be thread-safe.
using TKeysLog = std::function<void(int32_t code, const QString& text, uint32_t colour)>;
