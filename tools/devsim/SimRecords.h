#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The device's text-side output formats, written from the wire formats alone.

// A line on the monitor channel (7-bit text) ended by CR LF.
QByteArray MonitorLine(const QByteArray& text);

// A line on the terminal channel: the same with bit 7 set on every byte.
QByteArray TerminalLine(const QByteArray& text);

// A name/value entry: "~|name=value|" and the checksum as two upper-case hex digits, then "|".
// The checksum is $A5 plus every byte from the name to the "|" after the value, mod 256.
QByteArray EntryRecord(const QByteArray& name, const QByteArray& value);

// A blob: "~&", type, size (big-endian), data, checksum ($A5 + type + size bytes + data), "|".
QByteArray BlobRecord(uint8_t type, const QByteArray& data);

// What the companion's decoder prints for a blob: "blob <type> <size> <values>", the values as
// 16-bit little-endian words for types 1 to 4 (3 and 4 signed), bytes for the others.
QString BlobReport(uint8_t type, const QByteArray& data);
