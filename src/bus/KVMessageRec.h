#pragma once

#include "framework/Colors.h" // the colours of bus lines

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>

// Bytes a message may carry besides its text.
using TMsgData = QByteArray;

// One message of the bus. A record is a value: every receiving queue holds its own copy.
struct TKVMessageRec
{
    QChar ModID;        // module id of the sender
    int32_t Code = 0;   // kind of message, see below
    QString Msg;        // the text to show or the value carried
    uint32_t Color = 0; // colour in which a window shows Msg, 00BBGGRR
    TMsgData Data;      // optional payload; empty for every PostMsg

    friend bool operator==(const TKVMessageRec&, const TKVMessageRec&) = default;
};

// Module ids of the senders.
inline constexpr QChar kModWindows = QLatin1Char('A');       // the windows
inline constexpr QChar kModDeviceMonitor = QLatin1Char('B'); // the device monitor thread

// Message codes.
inline constexpr int32_t kMsgInfo = 0;
inline constexpr int32_t kMsgError = -1;
inline constexpr int32_t kMsgHwidSet = 4096;   // Msg: the HWID, or empty when the link restarts
inline constexpr int32_t kMsgDevEuiSet = 4097; // Msg: the DevEUI as 16 upper-case hex digits
