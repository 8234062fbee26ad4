#pragma once

#include "cli/CliIo.h"

#include <QStringList>
#include <span>

// One subcommand of the companion. args holds what follows the subcommand's name, with the
// common options already taken out.
struct TCliCommand
{
    const char* name;
    const char* synopsis; // arguments, as shown by --help
    const char* summary;
    int (*run)(const QStringList& args, const TCliIo& io);
};

// Thrown by a subcommand for bad arguments: exit 2 with the usage.
struct TUsageError
{
    QString message;
};

std::span<const TCliCommand> CliCommands();
