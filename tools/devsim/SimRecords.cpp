/*
 * Builds the byte forms of the device's text output: channel lines, checksummed name/value entries
 * and binary blobs. It also builds the text report of a blob. Each function works on its arguments
 * alone, and Sum is the shared mod-256 checksum the two record kinds seed with $A5.
 */
#include "SimRecords.h"

#include <QStringList>

namespace {

// uint8_t wraps, so the sum is mod 256: 0xA5 + 0x60 = 0x105 gives 0x05.
uint8_t Sum(uint8_t start, const QByteArray& bytes)
{
    for (char c : bytes)
        start = static_cast<uint8_t>(start + static_cast<uint8_t>(c));
    return start;
}

} // namespace

QByteArray MonitorLine(const QByteArray& text)
{
    QByteArray line = text + "\r\n";
    for (char& c : line)
        c = static_cast<char>(c & 0x7F);
    return line;
}

QByteArray TerminalLine(const QByteArray& text)
{
    QByteArray line = text + "\r\n";
    // Bit 7 is set on the CR and LF as well, making them 0x8D and 0x8A.
    for (char& c : line)
        c = static_cast<char>(c | 0x80);
    return line;
}

QByteArray EntryRecord(const QByteArray& name, const QByteArray& value)
{
    const QByteArray body = name + '=' + value + '|';
    const uint8_t cs = Sum(0xA5, body);
    // The checksum is written as hex and padded to two digits: 5 becomes "05".
    return "~|" + body + QByteArray::number(cs, 16).toUpper().rightJustified(2, '0') + '|';
}

QByteArray BlobRecord(uint8_t type, const QByteArray& data)
{
    QByteArray head(3, '\0');
    head[0] = static_cast<char>(type);
    // Only the low 16 bits of the size are kept: 300 bytes gives 0x01 0x2C.
    head[1] = static_cast<char>((data.size() >> 8) & 0xFF);
    head[2] = static_cast<char>(data.size() & 0xFF);
    const uint8_t cs = Sum(Sum(0xA5, head), data);
    // The checksum goes out as one raw byte, unlike EntryRecord's two hex digits.
    return "~&" + head + data + static_cast<char>(cs) + '|';
}

QString BlobReport(uint8_t type, const QByteArray& data)
{
    QStringList values;
    if (type >= 1 && type <= 4) {
        // An odd trailing byte is left out of the values but still counted in the size.
        for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
            const uint16_t w = static_cast<uint16_t>(static_cast<uint8_t>(data[i]) |
                                                     (static_cast<uint8_t>(data[i + 1]) << 8));
            // Types 3 and 4 are read as signed, so 0xFFFF prints -1 for them and 65535 for types 1
            // and 2.
            values.append(type >= 3 ? QString::number(static_cast<int16_t>(w)) : QString::number(w));
        }
    } else {
        for (char b : data)
            values.append(QString::number(static_cast<uint8_t>(b)));
    }
    return QStringLiteral("blob %1 %2 ").arg(type).arg(data.size()) + values.join(',');
}
