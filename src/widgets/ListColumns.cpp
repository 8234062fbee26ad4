/*
 * Saves a list's column widths as one comma-separated text, reads them back, and sizes the last
 * column to fill the list's client width.
 */
#include "widgets/ListColumns.h"

#include "framework/NumberText.h"
#include "framework/Tokens.h"

QString ColumnWidthsText(const QList<int>& widths)
{
    QString out;
    for (int w : widths)
        out += QString::number(w) + QLatin1Char(',');
    return out;
}

QList<int> ParseColumnWidths(const QString& text, int n)
{
    QList<int> widths;
    QString rest = text;
    for (int i = 0; i < n; ++i)
        widths.append(StrToIntDefX(GetToken(rest, QLatin1Char(','), true), 100));
    return widths;
}

int LastColumnWidth(int sumOthers, int clientWidth)
{
    // For example, client width 500 with the other columns summing to 300 gives 204; if they sum
    // to 600, it gives 4.
    return clientWidth > sumOthers ? clientWidth - sumOthers + 4 : 4;
}
