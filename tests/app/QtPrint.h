/*
 * Gives googletest readable failure output for QString values and pane lines, in quotes.
 */
#pragma once

#include "app/PaneText.h"

#include <QString>
#include <QStringList>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const TPaneLine& line, std::ostream* os)
{
    *os << '"' << line.text.toStdString() << '"';
    // A colour is shown only when the line has one, in hex; std::dec restores decimal afterwards.
    if (line.color)
        *os << " colour " << std::hex << *line.color << std::dec;
}
