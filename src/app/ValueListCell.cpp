/*
 * Turns one value-list entry into a list-control cell: text, alignment, blue text and the
 * control's own row colour.
 */
#include "app/ValueListCell.h"

#include "framework/Colors.h"
#include "framework/TextTrim.h"

std::optional<TListCell> ValueListCell(const TValueList& list, int dataIndex, int column,
                                       const QDateTime& now)
{
    if (dataIndex < 0 || dataIndex >= list.Count())
        return std::nullopt;
    const TValueEntry& e = list.Entry(dataIndex);
    switch (column) {
    case 0:
        return TListCell{TrimText(e.name), 'L', clBlue, kRowColorDefault};
    case 1:
        return TListCell{TrimText(e.value), 'R', clBlue, kRowColorDefault};
    case 2:
        // Age is computed from now at each draw, so a repaint alone advances it.
        return TListCell{QString::number(AgeSeconds(e.stamp, now)), 'R', clBlue, kRowColorDefault};
    default:
        return std::nullopt;
    }
}
