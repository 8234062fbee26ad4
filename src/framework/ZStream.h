#pragma once

#include <QByteArray>

// zlib (RFC 1950) of whole buffers for the key server's bodies.

// Replaces stream by its zlib compression at the default level.
void CompressStream(QByteArray& stream);

// Replaces stream by its decompression. Corrupt or truncated data, or output beyond maxSize
// bytes, raises KvError and leaves stream as it was.
inline constexpr qsizetype kDefaultMaxInflated = 64 * 1024 * 1024;
void DecompressStream(QByteArray& stream, qsizetype maxSize = kDefaultMaxInflated);
