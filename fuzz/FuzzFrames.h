#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// A device's byte stream made from a fuzz input, so the fuzzer gets past the link's cipher and
// checksum: the input is a list of chunks, each an op byte, a length byte and that many bytes.
//   op % 4 == 0  the bytes as they are (text, stray bytes, broken frames)
//   op % 4 == 1  the bootloader's banner (the bytes are ignored)
//   op % 4 == 2  a device frame holding the bytes as payload, encrypted under the link key
//   op % 4 == 3  the same with its length field replaced by the first two bytes (which are not
//                payload), so short, long and empty length fields are reached
// A frame's block area is the payload, zero fill and the CRC-32, rounded up to 16 bytes.
namespace FuzzFrames {

// The link key the streams are encrypted under (the compiled-in DeviceLinkKey).
QByteArray LinkKey();

// A device frame with length field L for payload (L < 0: payload + 4).
QByteArray DeviceFrame(QByteArray payload, int L = -1);

QByteArray StreamFromInput(const uint8_t* data, size_t size);

} // namespace FuzzFrames
