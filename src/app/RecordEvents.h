#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// What the record parser finds in the device's byte stream. The terminal window stores and shows
// it; the companion's decoder prints it.
class TRecordEvents
{
public:
    virtual ~TRecordEvents() = default;

    // One character outside a record: pane 0 is the monitor channel, pane 1 the terminal channel
    // (bit 7 already removed).
    virtual void ChannelChar(int pane, uint8_t ch) = 0;

    // An entry whose checksum matched; each byte of name and value is one character (U+0000-U+00FF).
    virtual void EntryAccepted(const QString& name, const QString& value) = 0;

    // An entry that was rejected; errCount is the running count of rejected entries.
    virtual void EntryRejected(int32_t errCount) = 0;

    // A complete blob whose checksum and end byte matched; data holds size bytes.
    virtual void BlobAccepted(uint8_t type, uint16_t size, const QByteArray& data) = 0;

    // A blob dropped for its checksum or end byte. The window ignores it.
    virtual void BlobDropped(uint8_t type, uint16_t size)
    {
        (void)type;
        (void)size;
    }
};
