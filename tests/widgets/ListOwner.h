#pragma once

#include "widgets/uKVListBox.h"

#include <QList>
#include <QStringList>

// The owner of a list in the tests: a table of items and a record of what the list asked.
struct TListOwner
{
    struct Ask
    {
        int aInx;
        int aDataInx;
        int aColumn;
    };

    QList<QStringList> items;
    QList<Ask> asked;
    QString rightAligned = QStringLiteral("R"); // column 1 is drawn right-aligned

    void Attach(TKVListBox& list)
    {
        list.SetOnDrawField([this](TKVListBox*, int aInx, int aDataInx, int aColumn,
                                   const TDrawNextField& draw) {
            asked.append({aInx, aDataInx, aColumn});
            const QStringList& row = items.at(aDataInx);
            if (aColumn < row.size())
                draw(row[aColumn], aColumn == 1 ? QLatin1Char('R') : QLatin1Char('L'), kRowColor, kRowColor);
        });
    }

    // Data indices asked for while painting (aInx >= 0 and not a collection for sorting).
    QList<int> PaintedRows() const
    {
        QList<int> rows;
        for (const Ask& a : asked) {
            if (a.aInx >= 0 && !rows.contains(a.aInx))
                rows.append(a.aInx);
        }
        return rows;
    }
};
