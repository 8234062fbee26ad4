/*
 * Encrypts or decrypts hex data with AES-128 in place, one 16-byte block at a time, and prints the
 * result as upper-case hex.
 */
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/HexArg.h"
#include "link/AesBlock.h"

// kv2907 aes128 encrypt|decrypt KEYHEX DATAHEX: each 16-byte block on its own (electronic code
// book), printed as upper-case hex.
int CmdAes128(const QStringList& args, const TCliIo& io)
{
    const TCliArgs a(args, {}, {"encrypt|decrypt", "KEYHEX", "DATAHEX"}, 3);
    const QString mode = a.At(0);
    if (mode != QLatin1String("encrypt") && mode != QLatin1String("decrypt"))
        throw TUsageError{QStringLiteral("unknown mode \"%1\"").arg(mode)};
    const TAesKey key = KeyArgument(a.At(1));
    QByteArray data = HexArgument(a.At(2), QStringLiteral("DATAHEX"));
    // Blocks are transformed independently, so any partial block is refused rather than padded.
    if (data.size() % 16 != 0)
        throw TUsageError{QStringLiteral("DATAHEX must be a whole number of 16-byte blocks")};

    // AesBlock is given 0 to encrypt and 1 to decrypt.
    const uint8_t dir = mode == QLatin1String("encrypt") ? 0 : 1;
    for (qsizetype k = 0; k < data.size(); k += 16)
        AesBlock(std::span<uint8_t, 16>(reinterpret_cast<uint8_t*>(data.data()) + k, 16), key, dir);
    io.PrintLine(QString::fromLatin1(data.toHex().toUpper()));
    return kExitOk;
}
