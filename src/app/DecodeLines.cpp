/*
 * Turns the record parser's events into the lines of the decode output. It keeps one partial line
 * per text channel until that channel's CR, the length cap or Finish. Entries and blobs print at
 * once, so their lines can fall between the pieces of a channel's line.
 */
#include "app/DecodeLines.h"

#include "app/BlobArrays.h"
#include "app/PaneLine.h"

#include <QStringList>

namespace {

QString Channel(int pane)
{
    return pane == 0 ? QStringLiteral("mon ") : QStringLiteral("term ");
}

} // namespace

void TDecodeLines::ChannelChar(int pane, uint8_t ch)
{
    // LF is dropped, so CR LF and a lone CR each end a line once, and a lone LF never ends one.
    if (ch == 10)
        return;
    if (ch == 13) {
        m_print(Channel(pane) + m_line[pane]);
        m_line[pane].clear();
        return;
    }
    // A channel that never ends its line must not take memory without bound: a long line goes
    // out in pieces.
    if (m_line[pane].size() >= kMaxDecodeLine) {
        m_print(Channel(pane) + m_line[pane]);
        m_line[pane].clear();
    }
    m_line[pane].append(PaneCharText(ch));
}

void TDecodeLines::EntryAccepted(const QString& name, const QString& value)
{
    m_print(QStringLiteral("rec ") + name + '=' + value);
}

void TDecodeLines::EntryRejected(int32_t errCount)
{
    m_print(QStringLiteral("csErr %1").arg(errCount));
}

void TDecodeLines::BlobAccepted(uint8_t type, uint16_t size, const QByteArray& data)
{
    QStringList values;
    if (type == 1 || type == 2) {
        for (uint16_t v : BlobWords(data))
            values.append(QString::number(v));
    } else if (type == 3 || type == 4) {
        for (int16_t v : BlobSignedWords(data))
            values.append(QString::number(v));
    } else {
        // All other types, 5 and 6 and unknown ones alike, print every byte unsigned as 0..255.
        for (char b : data)
            values.append(QString::number(static_cast<uint8_t>(b)));
    }
    m_print(QStringLiteral("blob %1 %2 ").arg(type).arg(size) + values.join(','));
}

void TDecodeLines::BlobDropped(uint8_t type, uint16_t size)
{
    m_print(QStringLiteral("blob-bad %1 %2").arg(type).arg(size));
}

void TDecodeLines::Finish()
{
    for (int pane = 0; pane < 2; ++pane) {
        if (!m_line[pane].isEmpty())
            m_print(Channel(pane) + m_line[pane]);
        m_line[pane].clear();
    }
}
