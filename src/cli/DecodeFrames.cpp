/*
 * Turns the link receiver's callbacks into decode lines, each passed to the print callback as it
 * happens. Bytes after framed mode go back to the record parser, so text decoding resumes.
 */
#include "cli/DecodeFrames.h"

#include "app/PaneLine.h"
#include "app/RecordParser.h"
#include "link/LinkCodes.h"

void TDecodeFrames::LinkBanner()
{
    m_print(QStringLiteral("banner"));
}

void TDecodeFrames::LinkFrame(const QByteArray& payload)
{
    const auto code = static_cast<uint8_t>(payload.at(0));
    QString line =
        QStringLiteral("frame ") + QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    const QString name = DeviceCodeName(code);
    if (!name.isEmpty())
        line += QLatin1Char(' ') + name;
    if (code == kDevInfo) {
        if (payload.size() < kDevInfoSize) {
            line += QStringLiteral(" too short");
        } else {
            line += QStringLiteral(" HWID=");
            // The HWID is the 16 bytes from offset 2, each shown through PaneCharText. A DevInfo
            // frame shorter than kDevInfoSize gets "too short" instead.
            for (char c : payload.mid(2, 16))
                line += PaneCharText(static_cast<uint8_t>(c));
        }
    }
    m_print(line);
}

void TDecodeFrames::LinkFrameBad()
{
    m_print(QStringLiteral("frame-bad"));
}

void TDecodeFrames::LinkTextAgain(uint8_t b)
{
    m_parser.ParseByte(b);
}
