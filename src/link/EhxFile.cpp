#include "link/EhxFile.h"

#include "framework/KvError.h"
#include "framework/TextFileCodec.h"

#include <QFile>

QStringList ReadEhxLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("Cannot open firmware file %1: %2").arg(fileName, file.errorString()));
    // Read one byte past the bound, so that a file growing while it is read is caught too.
    const QByteArray bytes = file.read(kMaxEhxFileSize + 1);
    if (bytes.size() > kMaxEhxFileSize)
        RaiseError(
            QStringLiteral("Firmware file %1 is larger than %2 bytes").arg(fileName).arg(kMaxEhxFileSize));
    if (file.error() != QFileDevice::NoError)
        RaiseError(QStringLiteral("Cannot read firmware file %1: %2").arg(fileName, file.errorString()));

    QStringList lines = DecodeTextFile(bytes).split('\n');
    // The text after the last line end is a line only when it holds something.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}
