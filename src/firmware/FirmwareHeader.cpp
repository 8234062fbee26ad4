#include "firmware/FirmwareHeader.h"

#include "framework/KvError.h"
#include "framework/TextFileCodec.h"

#include <QFile>

TEhxHeader ReadFirmwareHeader(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("Cannot open firmware file %1: %2").arg(fileName, file.errorString()));
    QByteArray head;
    while (head.size() < kMaxFirmwareHeaderBytes) {
        const QByteArray line = file.readLine(kMaxFirmwareHeaderBytes - head.size() + 1);
        if (line.isEmpty() || line.startsWith(':'))
            break;
        head += line;
    }
    if (file.error() != QFileDevice::NoError)
        RaiseError(QStringLiteral("Cannot read firmware file %1: %2").arg(fileName, file.errorString()));
    // A line end left on a value is trimmed with the other control characters.
    return ParseEhxHeader(DecodeTextFile(head).split(QLatin1Char('\n')));
}
