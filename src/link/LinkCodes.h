#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The framed link with the device's bootloader: its banner and message codes.

// What the bootloader writes when it enters framed mode: CR LF "~KV2907-V4~" CR LF.
inline const QByteArray kLinkBanner = QByteArrayLiteral("\r\n~KV2907-V4~\r\n");

// Host to device (command byte).
inline constexpr uint8_t kCmdConnectAck = 0x10;
inline constexpr uint8_t kCmdIdle = 0x11;
inline constexpr uint8_t kCmdWriteApp = 0x13;

// Device to host (first payload byte).
inline constexpr uint8_t kDevInfo = 0x81;
inline constexpr uint8_t kDevError = 0x82;
inline constexpr uint8_t kDevReady = 0x83;
inline constexpr uint8_t kDevEraseAppReady = 0x84;

// The two sync bytes that open a frame in either direction.
inline constexpr uint8_t kFrameSync1 = 0x08;
inline constexpr uint8_t kFrameSync2 = 0x0C;

// One WriteApp frame carries this many image bytes.
inline constexpr uint32_t kLinkBlockSize = 512;

// The bytes of a DevInfo payload up to the end of the hardware id (code, one unused byte, 16
// id bytes).
inline constexpr int kDevInfoSize = 18;

// The name of a device message code ("DevInfo", "Error", "Ready", "EraseAppReady"); empty for
// any other code.
QString DeviceCodeName(uint8_t code);

// The name of a host command ("ConnectAck", "Idle", "WriteApp"); empty for any other code.
QString HostCodeName(uint8_t code);
