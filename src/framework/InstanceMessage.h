#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The framing of the single-instance hand-over on the local socket: each text is a 4-byte
// big-endian length followed by that many bytes of UTF-8. A batch is the texts "1", every
// argument, "2"; the receiver answers the "2" with one byte kInstanceAck once it has handled it.
inline constexpr char kInstanceAck = '\x06';
inline constexpr int kInstanceMaxText = 1 << 20; // a longer text is refused and ends the connection

QByteArray EncodeInstanceText(const QString& text);
QByteArray EncodeInstanceBatch(const QStringList& arguments); // "1", arguments, "2"

// Takes texts out of the bytes of one connection as they arrive.
class TInstanceTextReader
{
public:
    void Append(const QByteArray& bytes);
    // The next complete text, if any; false when more bytes are needed. Raises KvError for a
    // length above kInstanceMaxText (the connection is then to be closed).
    bool Next(QString& text);

private:
    QByteArray m_buffer;
};
