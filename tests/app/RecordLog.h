/*
 * Records what the record parser reports as short strings, so a test can compare a whole run as
 * one list, and builds the frames a device sends for entries and blobs, each closed by a one-byte
 * additive checksum that starts at 0xA5 and wraps modulo 256.
 */
#pragma once

#include "QtPrint.h"
#include "app/RecordEvents.h"

#include <QStringList>

// Writes down what the record parser reports, one short text an event.
class TRecordLog : public TRecordEvents
{
public:
    QStringList events;

    void ChannelChar(int pane, uint8_t ch) override
    {
        // Pane 0 is tagged "mon:", any other pane "term:", followed by the character itself.
        events.append((pane == 0 ? QStringLiteral("mon:") : QStringLiteral("term:")) + QChar(ch));
    }
    void EntryAccepted(const QString& name, const QString& value) override
    {
        events.append(QStringLiteral("rec ") + name + '=' + value);
    }
    void EntryRejected(int32_t errCount) override { events.append(QStringLiteral("csErr %1").arg(errCount)); }
    void BlobAccepted(uint8_t type, uint16_t size, const QByteArray& data) override
    {
        events.append(
            QStringLiteral("blob %1 %2 %3").arg(type).arg(size).arg(QString::fromLatin1(data.toHex())));
    }
    void BlobDropped(uint8_t type, uint16_t size) override
    {
        events.append(QStringLiteral("blob-bad %1 %2").arg(type).arg(size));
    }
};

// An entry as the device sends it, with its checksum.
inline QByteArray EntryBytes(const QByteArray& name, const QByteArray& value)
{
    uint8_t cs = 0xA5;
    // The checksum covers name, '=', value and the trailing '|', but not the "~|" lead-in.
    for (char c : name + '=' + value + '|')
        cs = static_cast<uint8_t>(cs + static_cast<uint8_t>(c));
    // The checksum is written as two upper-case hex digits, zero-padded, e.g. 0x0B as "0B".
    return "~|" + name + '=' + value + '|' + QByteArray::number(cs, 16).rightJustified(2, '0').toUpper() +
           '|';
}

// A blob as the device sends it, with its checksum.
inline QByteArray BlobBytes(uint8_t type, const QByteArray& data)
{
    QByteArray head;
    head.append(static_cast<char>(type));
    // The size follows the type as two bytes, high byte first.
    head.append(static_cast<char>(data.size() >> 8));
    head.append(static_cast<char>(data.size() & 0xFF));
    uint8_t cs = 0xA5;
    // Here the checksum covers the type, both size bytes and the data, and is sent as one raw byte
    // before the closing '|'.
    for (char c : head + data)
        cs = static_cast<uint8_t>(cs + static_cast<uint8_t>(c));
    return "~&" + head + data + static_cast<char>(cs) + '|';
}
