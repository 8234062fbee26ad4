#pragma once

#include "link/AesBlock.h"

#include <QByteArray>
#include <QString>

// Hex arguments of the companion's subcommands; malformed ones are usage errors (exit 2).

// The bytes of text, hex digits of either case in pairs; what names the argument in the error.
QByteArray HexArgument(const QString& text, const QString& what);

// An AES-128 key given as 32 hex digits.
TAesKey KeyArgument(const QString& text);

// The claim flags of --flags: five characters 0 or 1; returned as given.
QString FlagsArgument(const QString& text);
// An AppEUI of --appeui: 16 hex digits of either case; returned as given.
QString AppEuiArgument(const QString& text);
