#pragma once

#include "app/LogFileRec.h"
#include "app/PaneText.h"

#include <cstdint>

// One of the two text channels' panes (Monitor or Terminal): its lines, its log file and the
// state of its "Log On" button.
class TLogPane
{
public:
    explicit TLogPane(TEventsLine events, TLogFileRec::TOpener opener = {})
        : log(std::move(events), std::move(opener))
    {
    }

    TPaneText text;
    TLogFileRec log;
    bool LogOn = false; // the pane's "Log On" button is down

    // One character of the pane's channel. CR ends the line: a new pane line starts with the time
    // prefix (when timeOn) in blue, and the ended line goes to the log while logging. LF is
    // ignored; any other character is shown and logged (codes outside 32..127 as ".").
    void PaneChar(uint8_t ch, bool timeOn);
};
