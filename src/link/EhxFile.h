#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A firmware file (".ehx"): header lines, then Intel HEX records, as text in the system's 8-bit
// code page with lines ended by CR LF or a bare LF.

// The largest file read. A complete image written as one-byte records takes about 2 MiB; the
// bound keeps a wrong or damaged file from taking unbounded memory.
inline constexpr qint64 kMaxEhxFileSize = 16 * 1024 * 1024;

// The bytes of fileName, read in pieces so that the memory taken follows the file's size (a
// one-byte file takes a few KiB, not the bound). Raises KvError when the file cannot be opened
// or read, or is larger than kMaxEhxFileSize.
QByteArray ReadEhxBytes(const QString& fileName);

// The lines of fileName without their line ends. Raises KvError when the file cannot be opened
// or read, or is larger than kMaxEhxFileSize.
QStringList ReadEhxLines(const QString& fileName);
