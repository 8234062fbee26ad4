#pragma once

#include "HexFiles.h"

#include <QByteArray>
#include <QRandomGenerator>

// Firmware files that hold a given image, for download tests.

// An ".ehx" file with a few header lines and data records of 16 bytes for data at base, with an
// extended segment record wherever the data cross into another 64 KiB; then end of file.
inline QByteArray EhxFor(uint32_t base, const QByteArray& data)
{
    QByteArray file = "FKV2907 test 1.0\r\nHKV2907-V4\r\nStest image\r\n";
    int64_t segment = -1;
    for (qsizetype at = 0; at < data.size();) {
        const uint32_t addr = base + uint32_t(at);
        const int64_t needed = (addr >> 16) << 12;
        if (needed != segment) {
            file += SegmentRecord(int(needed)) + "\r\n";
            segment = needed;
        }
        const qsizetype inSegment = 0x10000 - (addr & 0xFFFF);
        const qsizetype n = std::min<qsizetype>({16, data.size() - at, inSegment});
        file += HexRecord(0, int(addr & 0xFFFF), data.mid(at, n)) + "\r\n";
        at += n;
    }
    return file + EofRecord() + "\r\n";
}

// Reproducible bytes that look nothing like erased flash.
inline QByteArray PatternBytes(qsizetype size, quint32 seed = 2907)
{
    QRandomGenerator rng(seed);
    QByteArray data(size, '\0');
    for (char& c : data)
        c = char(rng.bounded(255)); // never $FF
    return data;
}

// What the device's flash holds after a download of data at base: erased ($FF) elsewhere.
inline QByteArray Flashed(uint32_t base, const QByteArray& data)
{
    QByteArray flash(0x1FE00, '\xFF');
    flash.replace(base, data.size(), data);
    return flash;
}
