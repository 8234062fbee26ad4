#include "app/ValueListCell.h"

#include "app/TerminalColors.h"
#include "framework/TextTrim.h"

std::optional<TListCell> ValueListCell(const TValueList& list, int dataIndex, int column,
                                       const QDateTime& now)
{
    if (dataIndex < 0 || dataIndex >= list.Count())
        return std::nullopt;
    const TValueEntry& e = list.Entry(dataIndex);
    switch (column) {
    case 0:
        return TListCell{TrimText(e.name), 'L', TerminalColors::Blue, TerminalColors::RowDefault};
    case 1:
        return TListCell{TrimText(e.value), 'R', TerminalColors::Blue, TerminalColors::RowDefault};
    case 2:
        return TListCell{QString::number(AgeSeconds(e.stamp, now)), 'R', TerminalColors::Blue,
                         TerminalColors::RowDefault};
    default:
        return std::nullopt;
    }
}
