#pragma once

// Compiled-in defaults shared by the tool and the simulators. The tool takes each one from the
// credentials file when present there; the simulators accept overrides. Values are 32 hex digits
// (16 key bytes) unless noted.
namespace KvDefaults {

// Key of the framed link with the bootloader; must equal the device firmware's key.
inline constexpr char DeviceLinkKey[] = "3A7C51E9D20B48F6A1C957B30D6F2843";

// Key of the key block that the keys tool sends to the device.
inline constexpr char DeviceKeysKey[] = "B58E20F7C6134DA9E0725C3F9A81D46B";

} // namespace KvDefaults
