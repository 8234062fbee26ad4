// A firmware file from disk: its lines (any encoding, CR LF or LF), the header readers (the whole
// file's, and the downloader list's that reads only the lines before the first record) and the
// Intel HEX loader with every line it publishes.

#include "FuzzEnv.h"
#include "firmware/FirmwareHeader.h"
#include "framework/KvError.h"
#include "link/EhxHeader.h"
#include "link/HexImage.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnv::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzEnv::WriteFile(QStringLiteral("firmware.ehx"), FuzzEnv::Bytes(data, size));
    const TEhxHeader header = ReadEhxHeader(path);
    FuzzEnv::Require(!header.FWID.isNull() && !header.HWID.isNull(), "header fields always set");

    // Plain ASCII within the list's bound decodes alike from the head alone: both readers agree.
    const TEhxHeader listed = ReadFirmwareHeader(path);
    const bool ascii = std::all_of(data, data + size, [](uint8_t b) { return b >= 0x01 && b < 0x80; });
    if (ascii && static_cast<qint64>(size) <= kMaxFirmwareHeaderBytes)
        FuzzEnv::Require(listed.FWID == header.FWID && listed.HWID == header.HWID &&
                             listed.shortdesc == header.shortdesc && listed.longdesc == header.longdesc,
                         "the list's header reader agrees with the whole file's");

    THexImage image;
    int published = 0;
    QString last;
    LoadHexImage(path, image, [&](const QString& text, uint32_t) {
        ++published;
        last = text;
    });
    FuzzEnv::Require(image.HexImg.size() == static_cast<qsizetype>(kHexImageSize), "image keeps its size");
    FuzzEnv::Require(image.MaxAddr == 0 || (image.MinAddr <= image.MaxAddr && image.MaxAddr <= kHexImageSize),
                     "loaded range inside the image"); // a record of no bytes gives an empty range
    // Errors past the bound are only counted; every end-of-file record (11 characters) is a line.
    FuzzEnv::Require(static_cast<size_t>(published) <= kMaxPublishedHexErrors + 1 + size / 11 + 2,
                     "no flood of lines");
    FuzzEnv::Require(last.startsWith(QLatin1String("Errors ")), "the error count comes last");
    return 0;
}
