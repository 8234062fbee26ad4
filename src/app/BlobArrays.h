#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// Which plot shows a blob type.
enum class TPlotKind
{
    None,
    FFT,   // types 1 and 2
    Scope, // types 3 and 4
    GNSS,  // types 5 and 6
};

// The latest data of each diagnostic blob type; every blob replaces the whole array of its type.
struct TBlobArrays
{
    QList<uint16_t> BlobArrFFTa; // type 1
    QList<uint16_t> BlobArrFFTb; // type 2
    QList<int16_t> BlobArrSCPa;  // type 3
    QList<int16_t> BlobArrSCPb;  // type 4
    QByteArray GPS_RSSI;         // type 5
    QByteArray GNS_RSSI;         // type 6

    // Stores the data of a blob of types 1 to 6 and returns the plot to redraw; None (and no
    // change) for any other type.
    TPlotKind Store(uint8_t type, const QByteArray& data);
};

// 16-bit little-endian values of data; an odd last byte is ignored.
QList<uint16_t> BlobWords(const QByteArray& data);
QList<int16_t> BlobSignedWords(const QByteArray& data);

// The bus notice for a blob type nobody draws: "Unknown blob type:9 12".
QString UnknownBlobText(uint8_t type, uint16_t size);
