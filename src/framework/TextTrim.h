#pragma once

#include <QString>

// Removes leading and trailing blanks and control characters (every code up to the space).
QString TrimText(const QString& text);
