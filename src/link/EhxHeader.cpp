/*
 * Picks the F, H, S and '|' fields out of a firmware file's header lines, starting from the
 * defaults of TEhxHeader.
 */
#include "link/EhxHeader.h"

#include "framework/TextFileCodec.h"
#include "framework/TextTrim.h"
#include "link/EhxFile.h"

TEhxHeader ParseEhxHeader(const QStringList& lines)
{
    TEhxHeader header;
    for (const QString& line : lines) {
        if (line.startsWith(':'))
            break;
        if (line.isEmpty())
            continue;
        // Everything after the one-character tag, trimmed. For "F 1.02 " the value is "1.02".
        const QString value = TrimText(line.mid(1));
        switch (line.at(0).unicode()) {
        case 'F':
            header.FWID = value;
            break;
        case 'H':
            header.HWID = value;
            break;
        case 'S':
            header.shortdesc = value;
            break;
        case '|':
            header.longdesc += value + QStringLiteral("\r\n");
            break;
        default:
            break;
        }
    }
    return header;
}

TEhxHeader ReadEhxHeader(const QString& fileName)
{
    return ParseEhxHeader(EhxHeaderLines(DecodeTextFile(ReadEhxBytes(fileName))));
}
