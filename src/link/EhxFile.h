#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

// A firmware file (".ehx"): header lines, then Intel HEX records, as text in the system's 8-bit
// code page with lines ended by CR LF or a bare LF.

// The largest file read. A complete image written as one-byte records takes about 2 MiB; the
// bound keeps a wrong or damaged file from taking unbounded memory.
inline constexpr qint64 kMaxEhxFileSize = 16 * 1024 * 1024;

// The bytes of fileName, opened once and read with a bound (see ReadFileBounded): the memory
// taken follows the file's size, and a file larger than kMaxEhxFileSize, a folder or one that
// cannot be read raises KvError "Cannot read firmware file <name>: <reason>". Only a regular file
// is read unless regularOnly is false: then a pipe or FIFO (/dev/stdin) is read too, and one that
// brings nothing for 10 s is an error, so no reader waits for ever.
QByteArray ReadEhxBytes(const QString& fileName, bool regularOnly = true);

// Calls line for each line of a firmware file's text without its line end (CR LF or a bare LF),
// in order, until it returns false. The text after the last line end is a line only when it
// holds something.
void ForEachEhxLine(const QString& text, const std::function<bool(QStringView line)>& line);

// The header lines of a firmware file's text: those before the first line that begins with ':'.
QStringList EhxHeaderLines(const QString& text);
