#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/HexArg.h"
#include "link/AesStream.h"

namespace {

// Envelopes hold keys and settings; the whole input is held, so it is bounded.
constexpr qint64 kMaxEnvelopeInput = 16 * 1024 * 1024;

} // namespace

// kv2907 envelope seal|open KEYHEX: standard input to its envelope (seal) or an envelope to its
// content (open), on standard output. A damaged envelope writes nothing and fails; so does input
// larger than 16 MiB.
int CmdEnvelope(const QStringList& args, const TCliIo& io)
{
    const TCliArgs a(args, {}, {"seal|open", "KEYHEX"}, 2);
    const QString mode = a.At(0);
    if (mode != QLatin1String("seal") && mode != QLatin1String("open"))
        throw TUsageError{QStringLiteral("unknown mode \"%1\"").arg(mode)};
    const TAesKey key = KeyArgument(a.At(1));

    QByteArray stream = io.ReadAll(kMaxEnvelopeInput);
    if (mode == QLatin1String("seal"))
        AesEncryptStream(stream, key);
    else
        AesDecryptStream(stream, key);
    io.Write(stream);
    return kExitOk;
}
