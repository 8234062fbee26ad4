#include "link/EhxFile.h"

#include "framework/BoundedRead.h"
#include "framework/TextFileCodec.h"

QByteArray ReadEhxBytes(const QString& fileName, bool regularOnly)
{
    TReadBounds bounds;
    bounds.maxBytes = kMaxEhxFileSize;
    bounds.regularOnly = regularOnly;
    return ReadFileBounded(fileName, QStringLiteral("firmware file"), bounds);
}

QStringList EhxLines(const QByteArray& bytes)
{
    QStringList lines = DecodeTextFile(bytes).split('\n');
    // The text after the last line end is a line only when it holds something.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QStringList ReadEhxLines(const QString& fileName)
{
    return EhxLines(ReadEhxBytes(fileName));
}
