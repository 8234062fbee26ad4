/*
 * Turns pane text into device bytes, setting bit 7 for the terminal channel: "A" (0x41) sent on
 * pane 1 becomes 0xC1.
 */
#include "app/PaneSend.h"

#include "framework/Ansi.h"

QByteArray PaneSendBytes(int pane, const QString& line)
{
    QByteArray bytes = StringToAnsi(line + QStringLiteral("\r\n"));
    if (pane == 1) {
        for (char& b : bytes)
            b = static_cast<char>(static_cast<uint8_t>(b) | 0x80);
    }
    return bytes;
}

QByteArray PaneKeyByte(int pane, QChar key)
{
    // Only the low byte counts: U+00E9 gives 0xE9, which is sent as 0x69 on pane 0.
    const uint8_t low = static_cast<uint8_t>(key.unicode() & 0xFF);
    return QByteArray(1, static_cast<char>(pane == 1 ? (low | 0x80) : (low & 0x7F)));
}
