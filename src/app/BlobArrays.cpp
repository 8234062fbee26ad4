/*
 * Turns the raw bytes of a diagnostic blob into the array its type selects. Byte pairs are joined
 * low byte first into words, read as signed for the scope types 3 and 4, and kept as plain bytes
 * for the GNSS types 5 and 6. The word helpers are also used by the decode printer.
 */
#include "app/BlobArrays.h"

QList<uint16_t> BlobWords(const QByteArray& data)
{
    QList<uint16_t> words;
    words.reserve(data.size() / 2);
    // The loop runs only while a whole pair fits. With 5 bytes it reads bytes 0-1 and 2-3 and
    // drops byte 4. The bytes 0x34 0x12 give 0x1234.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        words.append(
            static_cast<uint16_t>(static_cast<uint8_t>(data[i]) | (static_cast<uint8_t>(data[i + 1]) << 8)));
    return words;
}

QList<int16_t> BlobSignedWords(const QByteArray& data)
{
    QList<int16_t> words;
    words.reserve(data.size() / 2);
    for (uint16_t w : BlobWords(data))
        words.append(static_cast<int16_t>(w)); // two's complement
    return words;
}

QString UnknownBlobText(uint8_t type, uint16_t size)
{
    return QStringLiteral("Unknown blob type:%1 %2").arg(type).arg(size);
}

TPlotKind TBlobArrays::Store(uint8_t type, const QByteArray& data)
{
    switch (type) {
    case 1:
        BlobArrFFTa = BlobWords(data);
        return TPlotKind::FFT;
    case 2:
        BlobArrFFTb = BlobWords(data);
        return TPlotKind::FFT;
    case 3:
        BlobArrSCPa = BlobSignedWords(data);
        return TPlotKind::Scope;
    case 4:
        BlobArrSCPb = BlobSignedWords(data);
        return TPlotKind::Scope;
    case 5:
        GPS_RSSI = data;
        return TPlotKind::GNSS;
    case 6:
        GNS_RSSI = data;
        return TPlotKind::GNSS;
    default:
        return TPlotKind::None;
    }
}
