#pragma once

#include "link/EhxHeader.h"

#include <QString>

// The header of a firmware file as the downloader's list shows it. Only the lines before the
// first Intel HEX record are read (at most kMaxFirmwareHeaderBytes of them), so listing a folder
// of large files reads little. Raises KvError when the file cannot be opened or read, or is not a
// regular file (a FIFO is never waited for).
inline constexpr qint64 kMaxFirmwareHeaderBytes = 256 * 1024;

TEhxHeader ReadFirmwareHeader(const QString& fileName);
