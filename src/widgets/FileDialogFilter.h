#pragma once

#include <QString>
#include <QStringList>

// The pickers' file filters are written "Description|pattern;pattern|Description|pattern...".
// Qt's file dialog wants one "Description (pattern pattern)" per entry. Patterns also match the
// other case on this case-sensitive file system: *.TXT matches x.txt.
QStringList QtFileFilters(const QString& filter);
// The first pattern: the text between the first and the second "|".
QString FirstFilterPattern(const QString& filter);
