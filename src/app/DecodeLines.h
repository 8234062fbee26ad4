#pragma once

#include "app/RecordEvents.h"

#include <QString>
#include <functional>

// The record parser's findings as text lines, in stream order, as `kv2907 decode` prints them:
//   mon <text> / term <text>  a line of a text channel, at its CR (LF ignored; codes outside 32..127 as "."),
//                             or at kMaxDecodeLine characters when no CR came
//   rec <name>=<value>        an accepted entry
//   csErr <n>                 a rejected entry, n the running count
//   blob <type> <size> <v,..> an accepted blob: 16-bit words for types 1-4 (3 and 4 signed), else bytes
//   blob-bad <type> <size>    a blob dropped for its checksum or end byte
inline constexpr qsizetype kMaxDecodeLine = 4096;

class TDecodeLines : public TRecordEvents
{
public:
    explicit TDecodeLines(std::function<void(const QString& line)> print) : m_print(std::move(print)) {}

    void ChannelChar(int pane, uint8_t ch) override;
    void EntryAccepted(const QString& name, const QString& value) override;
    void EntryRejected(int32_t errCount) override;
    void BlobAccepted(uint8_t type, uint16_t size, const QByteArray& data) override;
    void BlobDropped(uint8_t type, uint16_t size) override;

    // Prints the lines the input left unfinished, monitor channel first.
    void Finish();

private:
    std::function<void(const QString& line)> m_print;
    QString m_line[2];
};
