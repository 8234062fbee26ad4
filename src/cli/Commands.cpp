/*
 * Gathers the companion's subcommands into the table that CliCommands hands out. Each Cmd* entry
 * point defined elsewhere is declared here and bound, in one static list, to its command word, its
 * argument synopsis and a one-line description. The list is built on the first call and lives
 * until the program ends, so every caller gets a view of the same rows.
 */
#include "cli/CliCommand.h"

#include <vector>

// Each subcommand lives in its own Cmd*.cpp file; declare its entry point here and add one row.
int CmdCrc32(const QStringList& args, const TCliIo& io);
int CmdAes128(const QStringList& args, const TCliIo& io);
int CmdEnvelope(const QStringList& args, const TCliIo& io);
int CmdEhx(const QStringList& args, const TCliIo& io);
int CmdKeysvr(const QStringList& args, const TCliIo& io);
int CmdDevEUI(const QStringList& args, const TCliIo& io);
int CmdDecode(const QStringList& args, const TCliIo& io);
int CmdPorts(const QStringList& args, const TCliIo& io);
int CmdCapture(const QStringList& args, const TCliIo& io);
int CmdDownload(const QStringList& args, const TCliIo& io);
int CmdProvision(const QStringList& args, const TCliIo& io);

// The subcommands, in the order --help lists them.
std::span<const TCliCommand> CliCommands()
{
    // Each row pairs the word typed after kv2907 with its synopsis, its description and the
    // function that runs it. The rows' order is the listing order, so a new subcommand goes where
    // --help should show it.
    static const std::vector<TCliCommand> commands = {
        {"crc32", "[FILE]", "standard CRC-32 of FILE (or standard input) as 8 hex digits", CmdCrc32},
        {"aes128", "encrypt|decrypt KEYHEX DATAHEX", "AES-128 of each 16-byte block, as hex", CmdAes128},
        {"envelope", "seal|open KEYHEX", "standard input to its encrypted envelope, or back", CmdEnvelope},
        {"ehx", "FILE [--image-out PATH]", "header fields and loader lines of a firmware file", CmdEhx},
        {"keysvr", "info | keys HWID [--flags FFFFF] [--appeui HEX16]",
         "log in to the key server as the keys tool does; counters, or the key block for HWID", CmdKeysvr},
        {"deveui", "HWID [--data-dir DIR]", "DevEUI of HWID from the pool, allocated when needed", CmdDevEUI},
        {"decode", "[FILE] [--link-key HEX]",
         "text channels, records, blobs and link frames of a raw device capture, one event a line",
         CmdDecode},
        {"ports", "[--port-dir DIR]",
         "the free serial ports as the port list shows them, each with its device", CmdPorts},
        {"capture", "PORT --baud N --seconds S --out FILE [--reconnect]",
         "every byte read from PORT (Com<n> or a device path) in S seconds into FILE; prints the count",
         CmdCapture},
        {"download", "PORT FILE --baud N [--reboot] [--reconnect] [--timeout S]",
         "a firmware download through the device link, printing its lines; 0 once every block is in",
         CmdDownload},
        {"provision",
         "PORT --baud N [--count K] [--firmware FILE] [--flags FFFFF] [--appeui HEX16] [--log FILE] "
         "[--timeout S]",
         "a production run: K units in turn get firmware (optional) and keys; PASS or FAIL per unit",
         CmdProvision},
    };
    // The span views the static vector itself, so it stays valid after the return. A local vector
    // here would leave callers holding a dangling view.
    return commands;
}
