/*
 * Routes a pane's characters: text goes both to the pane and to the pending log line, and CR
 * closes the line in both.
 */
#include "app/LogPane.h"

#include "app/PaneLine.h"
#include "framework/Clock.h"
#include "framework/Colors.h"

void TLogPane::PaneChar(uint8_t ch, bool timeOn)
{
    if (ch == 10)
        return;
    if (ch != 13) {
        const QChar c = PaneCharText(ch);
        text.AppendChar(c);
        log.LogStr.append(c);
        return;
    }
    const QDateTime now = Clock::currentDateTime();
    // The prefix is measured against the previous line end, so ONow is updated only after it.
    const QString prefix = timeOn ? PaneLinePrefix(now, log.ONow) : QString();
    log.ONow = now;
    text.AddMemoLine(prefix, clBlue);
    if (LogOn)
        log.LogLine(log.LogStr);
    log.LogStr.clear();
}
