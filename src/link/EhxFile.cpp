/*
 * Reads firmware files with a size bound and splits their text into lines without copying. The
 * header helper stops at the first Intel HEX record.
 */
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

void ForEachEhxLine(const QString& text, const std::function<bool(QStringView line)>& line)
{
    const QStringView all(text);
    qsizetype at = 0;
    while (at < all.size()) {
        const qsizetype end = all.indexOf(u'\n', at);
        QStringView one = all.mid(at, (end < 0 ? all.size() : end) - at);
        if (one.endsWith(u'\r'))
            one.chop(1);
        // Stops when the callback declines or no line end remains. Text ending in a line end
        // therefore yields no empty last line.
        if (!line(one) || end < 0)
            return;
        at = end + 1;
    }
}

QStringList EhxHeaderLines(const QString& text)
{
    QStringList lines;
    ForEachEhxLine(text, [&lines](QStringView line) {
        if (line.startsWith(u':'))
            return false;
        lines.append(line.toString());
        return true;
    });
    return lines;
}
