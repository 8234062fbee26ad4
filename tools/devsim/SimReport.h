#pragma once

#include <QString>

// The simulator's own output: the report of what went out on stdout, notices on stderr. Each line
// is flushed at once, so a test reading the pipes sees it when it happens.
void ReportOut(const QString& line);
void ReportErr(const QString& line);
