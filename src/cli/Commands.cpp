#include "CliCommand.h"

#include <vector>

// Each subcommand lives in its own Cmd*.cpp file; declare its entry point here and add one row.

// The subcommands, in the order --help lists them.
std::span<const TCliCommand> CliCommands()
{
    static const std::vector<TCliCommand> commands = {};
    return commands;
}
