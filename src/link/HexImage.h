#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

// The device's application area as the bootloader receives it: 255 blocks of 512 bytes.
inline constexpr uint32_t kHexImageSize = 0x1FE00;

struct THexImage
{
    QByteArray HexImg;             // index = device address; bytes not loaded hold $FF
    uint32_t MinAddr = 0x7FFFFFFF; // lowest address loaded; $7FFFFFFF when nothing was
    uint32_t MaxAddr = 0;          // one past the highest address loaded; 0 when nothing was
    int Errors = 0;                // malformed lines counted while loading
    int64_t Skipped = 0;           // data bytes of the file at or past the end of the image
};

// Receives each line the loader publishes with its colour (00BBGGRR). The monitor thread hands
// the lines to the message bus; the companion prints them.
using THexLineSink = std::function<void(const QString& text, uint32_t colour)>;

// At most this many malformed lines are published one by one; later ones are only counted, so a
// damaged file cannot flood the bus.
inline constexpr int kMaxPublishedHexErrors = 1000;

// Rebuilds image from the Intel HEX records of the firmware file fileName (lines beginning with
// ':'; every other line is skipped). Each malformed line is counted and published in red, and
// loading goes on. A data record that would reach the end of the image or past it is dropped;
// when any was, one red line says how many bytes of the file were skipped (so a download is never
// taken as complete while part of the file did not go). Publishes "Eof" for each end-of-file
// record, then the skipped line if any, then "Bytes  " with the loaded count and address range,
// then "Errors " with the error count. A file that cannot be read raises KvError before
// any line is published (image then holds the empty image).
void LoadHexImage(const QString& fileName, THexImage& image, const THexLineSink& publish);

// The same for the text of a firmware file already read (DecodeTextFile of its bytes). Lines are
// taken one at a time, so the memory taken stays near the text's own.
void LoadHexText(const QString& text, THexImage& image, const THexLineSink& publish);
