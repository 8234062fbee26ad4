#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/CliInput.h"
#include "link/Crc32.h"

// kv2907 crc32 [FILE]: the standard CRC-32 of FILE or of standard input.
int CmdCrc32(const QStringList& args, const TCliIo& io)
{
    const TCliArgs a(args, {}, {"FILE"}, 0);
    uint32_t crc = 0xFFFFFFFFu;
    ForEachInputPiece(a.Count() > 0 ? a.At(0) : QString(), io,
                      [&crc](const QByteArray& piece) { CrcUpdate(crc, piece); });
    io.PrintLine(QStringLiteral("%1").arg(~crc, 8, 16, QLatin1Char('0')).toUpper());
    return kExitOk;
}
