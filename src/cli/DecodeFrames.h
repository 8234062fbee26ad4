#pragma once

#include "link/LinkReceiver.h"

#include <QString>
#include <functional>

class TRecordParser;

// The framed side of `kv2907 decode`: what the link's receiver finds, as lines in stream order:
//   banner                  the bootloader's banner passed (framed mode from here)
//   frame <CC> [<name>]     a device frame whose checksum holds: its code as two upper-case hex
//                           digits and its name; DevInfo adds HWID=<id>
//   frame-bad               a frame whose checksum does not hold
// The byte that ends framed mode, and all after it, are text again for the record parser.
class TDecodeFrames : public TLinkEvents
{
public:
    TDecodeFrames(std::function<void(const QString& line)> print, TRecordParser& parser)
        : m_print(std::move(print)), m_parser(parser)
    {
    }

    void LinkBanner() override;
    void LinkFrame(const QByteArray& payload) override;
    void LinkFrameBad() override;
    void LinkTextAgain(uint8_t b) override;

private:
    std::function<void(const QString& line)> m_print;
    TRecordParser& m_parser;
};
