#include "CliCommand.h"

#include <array>

// The subcommands, in the order --help lists them.
std::span<const TCliCommand> CliCommands()
{
    static const std::array<TCliCommand, 0> commands{};
    return commands;
}
