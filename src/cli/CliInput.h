#pragma once

#include "cli/CliIo.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The input of a subcommand that takes [FILE]: the file when fileName is given, else standard
// input, handed to feed piece by piece so that memory stays bounded however long it is. A file
// that cannot be opened or read raises KvError "Cannot open <name>: <reason>" or "Cannot read
// <name>: <reason>"; standard input as TCliIo::ReadSome does.
void ForEachInputPiece(const QString& fileName, const TCliIo& io,
                       const std::function<void(const QByteArray& piece)>& feed);
