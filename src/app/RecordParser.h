#pragma once

#include "app/RecordEvents.h"

#include <QByteArray>
#include <cstdint>

// Takes the device's records out of its byte stream, one byte at a time, and splits the bytes
// outside records into the two text channels. Records:
//   entry  ~|name=value|CS|   CS two hex digits: ($A5 + bytes from name to the "|" after value) mod 256
//   blob   ~& type sizeHi sizeLo data... CS |   CS = ($A5 + type + size bytes + data) mod 256
// A record that never ends keeps every following byte, except that an entry whose name, value or
// checksum field grows past kMaxEntryField bytes is rejected there, so a lost "=" or "|" cannot
// swallow the stream (and grow the parser's memory) without bound.
class TRecordParser
{
public:
    static constexpr int kMaxEntryField = 1024;

    explicit TRecordParser(TRecordEvents& events) : m_events(events) {}

    void ParseByte(uint8_t b);
    void Parse(const QByteArray& bytes);

    int32_t dstate() const { return m_dstate; }
    int32_t dErr() const { return m_dErr; }

    // Back to "no record open"; the error count stays.
    void Reset() { m_dstate = 0; }

private:
    void CompleteEntry();
    void RejectEntry();

    TRecordEvents& m_events;

    QByteArray m_dname;
    QByteArray m_dvalue;
    int32_t m_dstate = 0;
    uint8_t m_dBlobType = 0;
    uint16_t m_dBlobSize = 0;
    QByteArray m_dBlob;
    uint16_t m_dBlobPnt = 0;
    QByteArray m_dCS; // "$" and the checksum characters received so far
    uint8_t m_dcs1 = 0;
    int32_t m_dErr = 0;
};
