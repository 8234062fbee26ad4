#pragma once

#include <QString>

// Port numbers stay those of the "Com" + n list entries, so settings carry over. Port n is the
// entry "com<n>" of a port folder when one is set (links to any terminal device, e.g. a
// simulator's pseudo-terminal); otherwise Com1-32 are /dev/ttyS0-31, Com33-64 /dev/ttyUSB0-31 and
// Com65-96 /dev/ttyACM0-31. Other numbers map to no device (empty path).
QString ComPortPath(int n, const QString& portDir);

// The port folder: [Comport] PortDir in the settings, empty when not set.
QString PortDirSetting();

// Highest port number the port list looks at.
inline constexpr int kMaxComPort = 3255;
