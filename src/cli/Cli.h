#pragma once

#include "cli/CliIo.h"

#include <QStringList>

// Runs the companion with args (without the program name) and returns its exit code.
int RunCli(const QStringList& args, const TCliIo& io);
