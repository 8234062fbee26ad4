#include "CliCommand.h"

#include <vector>

// Each subcommand lives in its own Cmd*.cpp file; declare its entry point here and add one row.
int CmdCrc32(const QStringList& args, const TCliIo& io);
int CmdAes128(const QStringList& args, const TCliIo& io);
int CmdEnvelope(const QStringList& args, const TCliIo& io);
int CmdEhx(const QStringList& args, const TCliIo& io);
int CmdDevEUI(const QStringList& args, const TCliIo& io);

// The subcommands, in the order --help lists them.
std::span<const TCliCommand> CliCommands()
{
    static const std::vector<TCliCommand> commands = {
        {"crc32", "[FILE]", "standard CRC-32 of FILE (or standard input) as 8 hex digits", CmdCrc32},
        {"aes128", "encrypt|decrypt KEYHEX DATAHEX", "AES-128 of each 16-byte block, as hex", CmdAes128},
        {"envelope", "seal|open KEYHEX", "standard input to its encrypted envelope, or back", CmdEnvelope},
        {"ehx", "FILE [--image-out PATH]", "header fields and loader lines of a firmware file", CmdEhx},
        {"deveui", "HWID [--data-dir DIR]", "DevEUI of HWID from the pool, allocated when needed", CmdDevEUI},
    };
    return commands;
}
