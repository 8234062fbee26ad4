#pragma once

#include "app/ValueList.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// A cell background that is no colour value: the list control's own row colour (normal or
// selected).
inline constexpr uint32_t kRowColorDefault = 1;

// One cell of the Name/Value/Age list as the list control draws, sorts and filters it.
struct TListCell
{
    QString text;
    QChar align; // 'L' or 'R'
    uint32_t textColor;
    uint32_t background;

    bool operator==(const TListCell&) const = default;
};

// The cell of entry dataIndex in column 0 (Name), 1 (Value) or 2 (Age, whole seconds since the
// entry's stamp); nothing for an index or column out of range.
std::optional<TListCell> ValueListCell(const TValueList& list, int dataIndex, int column,
                                       const QDateTime& now);
