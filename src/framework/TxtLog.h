#pragma once

#include <QDateTime>
#include <QString>

// The monthly text log: one file per log source under "logfiles/<yyyy-MM>/" beside the program,
// named after the program file, "_", the source name and ".Log". One line per call: date, a
// space, time, a tab, the text, CR LF; UTF-8 like every file the program writes. Safe from any
// thread: one process-wide lock keeps whole lines together.

// The log file of source name at instant (the month of the corrected clock).
QString TxtLogFileName(const QString& name, const QDateTime& instant);

// Raises "Error: <reason> in kvlib10.TxtLog on <log file>" when the line cannot be written.
void TxtLog(const QString& name, const QString& text);
