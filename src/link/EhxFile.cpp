#include "link/EhxFile.h"

#include "framework/KvError.h"
#include "framework/TextFileCodec.h"

#include <QFile>

QByteArray ReadEhxBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("Cannot open firmware file %1: %2").arg(fileName, file.errorString()));
    // Up to one byte past the bound, so that a file growing while it is read is caught too; in
    // pieces, because one read of the bound reserves all of it, whatever the file's size.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray bytes;
    for (;;) {
        const qint64 want = qMin<qint64>(kPiece, kMaxEhxFileSize + 1 - bytes.size());
        const QByteArray piece = want > 0 ? file.read(want) : QByteArray();
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > kMaxEhxFileSize)
        RaiseError(
            QStringLiteral("Firmware file %1 is larger than %2 bytes").arg(fileName).arg(kMaxEhxFileSize));
    if (file.error() != QFileDevice::NoError)
        RaiseError(QStringLiteral("Cannot read firmware file %1: %2").arg(fileName, file.errorString()));
    return bytes;
}

QStringList ReadEhxLines(const QString& fileName)
{
    QStringList lines = DecodeTextFile(ReadEhxBytes(fileName)).split('\n');
    // The text after the last line end is a line only when it holds something.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}
