/*
 * Pure helpers for the text and the line budget of an appended pane line.
 */
#include "framework/MemoLineText.h"

#include <algorithm>

QString MemoLineText(const QString& text)
{
    QString out = text;
    for (QChar& ch : out) {
        if (ch.unicode() < 32 || ch.unicode() > 127)
            ch = QLatin1Char('|');
    }
    return out;
}

int MemoLineLimit(int clientHeight)
{
    // A height of 100 gives 7 lines; any height below 26 counts as 26 and gives 1.
    return std::max(clientHeight, 26) / 14;
}

int MemoLinesToDelete(int lineCount, int clientHeight)
{
    const int limit = MemoLineLimit(clientHeight);
    // With a limit of 7 and 7 lines, one line goes, leaving 6, which is one below the limit.
    return lineCount >= limit ? lineCount - limit + 1 : 0;
}
