#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Filter strings of a list column: "" or "|" followed by entries "-V|" (hide rows whose cell is
// V) or "+V|" (show them even when another column hides them). V is a cell text trimmed,
// escaped with PercentEncode, upper-cased and trimmed again. A column with a string of two
// characters or more counts as filtered.

QString FilterValue(const QString& cellText);
bool FilterActive(const QString& filter);

// Hidden by some column's "-" entry and not forced by any column's "+" entry. cellTexts holds the
// row's texts by column; filters the columns' strings.
bool RowHidden(const QStringList& cellTexts, const QStringList& filters);

// The state of a value's box in the pop-up.
enum class TFilterCheck
{
    Checked,
    Unchecked,
    Greyed
};

TFilterCheck FilterCheckOf(const QString& filter, const QString& cellText);
// The column's string built from its boxes, in list order: "|" then "-V|" per unchecked box and
// "+V|" per greyed box.
QString BuildFilterString(const QStringList& texts, const QList<TFilterCheck>& checks);
