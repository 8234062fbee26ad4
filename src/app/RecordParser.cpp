/*
 * Parses the byte stream one byte at a time as a state machine. m_dstate selects how each byte is
 * handled, and m_dcs1 gathers the running checksum for every state that Summed lists. Bytes
 * outside records go to ChannelChar according to bit 7; a tilde opens a record, and the next byte
 * chooses an entry or a blob. Entries end in CompleteEntry or RejectEntry, blobs in BlobAccepted
 * or BlobDropped, and each of these endings returns to kText.
 */
#include "app/RecordParser.h"

#include "framework/Ansi.h"
#include "framework/NumberText.h"

namespace {

constexpr uint8_t kTilde = 0x7E;
constexpr uint8_t kBar = 0x7C;
constexpr uint8_t kEquals = 0x3D;
constexpr uint8_t kAmpersand = 0x26;
constexpr uint8_t kChecksumSeed = 0xA5;

// States of the parser; 0 means no record is open.
enum : int32_t
{
    kText = 0,
    kOpened = 1, // after "~"
    kName = 2,
    kValue = 3,
    kChecksum = 4,
    kBlobType = 10,
    kBlobSizeHi = 11,
    kBlobSizeLo = 12,
    kBlobData = 13,
    kBlobChecksum = 14,
    kBlobEnd = 15,
};

// Lists the states whose bytes count toward the record's checksum.
bool Summed(int32_t state)
{
    switch (state) {
    case kOpened:
    case kName:
    case kValue:
    case kBlobType:
    case kBlobSizeHi:
    case kBlobSizeLo:
    case kBlobData:
        return true;
    default:
        return false;
    }
}

} // namespace

void TRecordParser::Parse(const QByteArray& bytes)
{
    for (char c : bytes)
        ParseByte(static_cast<uint8_t>(c));
}

void TRecordParser::ParseByte(uint8_t b)
{
    // The byte is added before the switch. So the byte that closes the summed part (the "=" and
    // the "|" after the value, the last data byte) is counted, while checksum and end bytes are
    // not.
    if (Summed(m_dstate))
        m_dcs1 = static_cast<uint8_t>(m_dcs1 + b);

    switch (m_dstate) {
    case kOpened:
        if (b == kAmpersand) {
            // The seed is set after the addition, so the "&" or "|" itself stays out of the sum.
            m_dcs1 = kChecksumSeed;
            m_dstate = kBlobType;
        } else if (b == kBar) {
            m_dname.clear();
            m_dvalue.clear();
            // CompleteEntry accepts m_dCS only at three characters: this "$" and two checksum
            // digits.
            m_dCS = QByteArrayLiteral("$");
            m_dcs1 = kChecksumSeed;
            m_dstate = kName;
        } else {
            m_dstate = kText; // the tilde and this byte are dropped
        }
        return;
    case kName:
        // The 1025th name byte, with no "=" yet, rejects the entry.
        if (b == kEquals)
            m_dstate = kValue;
        else if (m_dname.size() >= kMaxEntryField)
            RejectEntry();
        else
            m_dname.append(static_cast<char>(b));
        return;
    case kValue:
        if (b == kBar)
            m_dstate = kChecksum;
        else if (m_dvalue.size() >= kMaxEntryField)
            RejectEntry();
        else
            m_dvalue.append(static_cast<char>(b));
        return;
    case kChecksum:
        if (b == kBar)
            CompleteEntry();
        else if (m_dCS.size() > kMaxEntryField)
            RejectEntry();
        else
            m_dCS.append(static_cast<char>(b));
        return;
    case kBlobType:
        m_dBlobType = b;
        m_dstate = kBlobSizeHi;
        return;
    case kBlobSizeHi:
        // The size is big-endian: bytes 0x01 then 0x02 give 258.
        m_dBlobSize = static_cast<uint16_t>(b * 256);
        m_dstate = kBlobSizeLo;
        return;
    case kBlobSizeLo:
        m_dBlobSize = static_cast<uint16_t>(m_dBlobSize + b);
        m_dBlob = QByteArray(m_dBlobSize, '\0');
        m_dBlobPnt = 0;
        // A blob that announces no data is complete at once; its checksum and end byte follow.
        m_dstate = m_dBlobSize == 0 ? kBlobChecksum : kBlobData;
        return;
    case kBlobData:
        // The index stays below the size, because the state leaves kBlobData as soon as m_dBlobPnt
        // reaches it.
        m_dBlob[m_dBlobPnt] = static_cast<char>(b);
        ++m_dBlobPnt;
        if (m_dBlobPnt == m_dBlobSize)
            m_dstate = kBlobChecksum;
        return;
    case kBlobChecksum:
        // The sum has wrapped modulo 256 through the uint8_t casts, so it compares directly with
        // the byte.
        if (b == m_dcs1) {
            m_dstate = kBlobEnd;
        } else {
            m_dstate = kText;
            m_events.BlobDropped(m_dBlobType, m_dBlobSize);
        }
        return;
    case kBlobEnd:
        m_dstate = kText;
        // Only a "|" end byte accepts the blob.
        if (b == kBar)
            m_events.BlobAccepted(m_dBlobType, m_dBlobSize, m_dBlob);
        else
            m_events.BlobDropped(m_dBlobType, m_dBlobSize);
        return;
    default: // no record open; unused states behave the same
        m_dstate = kText;
        // Bit 7 selects the terminal channel: 0xC1 arrives there as 0x41. A tilde opens a record
        // only when bit 7 is clear.
        if (b >= 0x80)
            m_events.ChannelChar(1, static_cast<uint8_t>(b - 0x80));
        else if (b == kTilde)
            m_dstate = kOpened;
        else
            m_events.ChannelChar(0, b);
        return;
    }
}

void TRecordParser::CompleteEntry()
{
    m_dstate = kText;
    const QString cs = QString::fromLatin1(m_dCS);
    // "$3F" reads as 63 and must equal m_dcs1. The default of -1 can never match a uint8_t sum, so
    // unreadable digits reject the entry.
    if (m_dCS.size() == 3 && StrToIntDefX(cs, -1) == m_dcs1)
        m_events.EntryAccepted(BytesToLatin1Text(m_dname), BytesToLatin1Text(m_dvalue));
    else
        RejectEntry();
}

void TRecordParser::RejectEntry()
{
    m_dstate = kText;
    // The count keeps running across entries and across Reset.
    ++m_dErr;
    m_events.EntryRejected(m_dErr);
}
