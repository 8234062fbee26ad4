#pragma once

#include <QList>
#include <QString>

// Widths of all columns but the last, each followed by ",": "100,100,".
QString ColumnWidthsText(const QList<int>& widths);
// The first n widths read from such a text; a missing or invalid entry gives 100.
QList<int> ParseColumnWidths(const QString& text, int n);
// The last column fills the rest of the list: (clientWidth - sumOthers) + 4, at least 4.
int LastColumnWidth(int sumOthers, int clientWidth);
