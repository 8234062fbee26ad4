#pragma once

#include "widgets/ListTypes.h"

#include <QStringList>
#include <functional>

// What rebuilding a list's row index needs: the items, the sort state, the filters and the texts
// of an item's cells (and, optionally, its sort keys), by column.
struct TRowIndexInput
{
    int count = 0;
    int sortCol = 0;
    TSortDir sortDir = TSortDir::sdUp;
    QStringList filters; // one per column
    std::function<QStringList(int dataInx)> cellTexts;
    std::function<QStringList(int dataInx)> sortKeys; // empty: the cell texts are the keys
};

// The sort key of an item: its keys rotated so that the sort column's key comes first, followed
// by the keys of the later columns and then the earlier ones, each followed by a TAB. sortKeys
// are trimmed, cell texts are taken as they are apart from the keys rotated to the end.
QString RotatedSortKey(const QStringList& keys, bool trimKeys, int sortCol);

// Row -> data index: with sdNone every item in data order, unfiltered; otherwise the items that
// no filter hides, sorted by their rotated keys without regard to case in the user's locale
// (equal keys keep data order), reversed for sdDown. Each item's texts are asked for once.
TIntArr BuildRowIndex(const TRowIndexInput& in);
