#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "framework/KvError.h"
#include "link/Crc32.h"

#include <QFile>

// kv2907 crc32 [FILE]: the standard CRC-32 of FILE or of standard input.
int CmdCrc32(const QStringList& args, const TCliIo& io)
{
    const TCliArgs a(args, {}, {"FILE"}, 0);
    QFile file;
    QIODevice* in = io.in;
    if (a.Count() > 0) {
        file.setFileName(a.At(0));
        if (!file.open(QIODevice::ReadOnly))
            RaiseError(QStringLiteral("Cannot open %1: %2").arg(file.fileName(), file.errorString()));
        in = &file;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (;;) {
        const QByteArray chunk = in->read(1 << 16);
        if (chunk.isEmpty())
            break;
        CrcUpdate(crc, chunk);
    }
    if (file.isOpen() && file.error() != QFileDevice::NoError)
        RaiseError(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    io.PrintLine(QStringLiteral("%1").arg(~crc, 8, 16, QLatin1Char('0')).toUpper());
    return kExitOk;
}
