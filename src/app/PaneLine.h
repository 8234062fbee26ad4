#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <cstdint>

// The line rules of the Monitor and Terminal panes.

// A text character as a pane shows and logs it: codes below 32 or above 127 become ".".
QChar PaneCharText(uint8_t ch);

// The prefix of a new pane line when "Time" is checked: "hh:mm:ss | <ms> | ", the time of the
// line end that starts it and the milliseconds since the line end before (at least 5 wide).
QString PaneLinePrefix(const QDateTime& now, const QDateTime& previousLineEnd);
