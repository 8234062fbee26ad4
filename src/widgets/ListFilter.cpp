/*
 * Turns cell texts into filter values and matches them against column filter strings, both to
 * decide which rows a list hides and to set or rebuild a column's pop-up boxes.
 */
#include "widgets/ListFilter.h"

#include "framework/PercentCodec.h"
#include "framework/TextTrim.h"

QString FilterValue(const QString& cellText)
{
    return TrimText(PercentEncode(TrimText(cellText)).toUpper());
}

bool FilterActive(const QString& filter)
{
    return filter.size() >= 2;
}

bool RowHidden(const QStringList& cellTexts, const QStringList& filters)
{
    bool hidden = false;
    // Columns beyond the shorter of the two lists are not checked.
    const qsizetype n = std::min(cellTexts.size(), filters.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString filter = TrimText(filters[i]);
        if (!FilterActive(filter))
            continue;
        const QString v = FilterValue(cellTexts[i]);
        // A "+" match returns at once, so it wins over a "-" match in any other column. The search
        // includes the marker and the closing "|", so value AB does not match the entry "-ABC|".
        if (filter.contains(QLatin1String("|+") + v + QLatin1Char('|')))
            return false;
        if (filter.contains(QLatin1String("|-") + v + QLatin1Char('|')))
            hidden = true;
    }
    return hidden;
}

TFilterCheck FilterCheckOf(const QString& filter, const QString& cellText)
{
    const QString v = FilterValue(cellText);
    // "-" is looked for first, so a value that has both entries shows as unchecked.
    if (filter.contains(QLatin1String("|-") + v + QLatin1Char('|')))
        return TFilterCheck::Unchecked;
    if (filter.contains(QLatin1String("|+") + v + QLatin1Char('|')))
        return TFilterCheck::Greyed;
    return TFilterCheck::Checked;
}

QString BuildFilterString(const QStringList& texts, const QList<TFilterCheck>& checks)
{
    // Checked boxes add nothing, so with every box checked the result is "|", a single character,
    // which FilterActive treats as no filter.
    QString out = QStringLiteral("|");
    const qsizetype n = std::min(texts.size(), checks.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (checks[i] == TFilterCheck::Unchecked)
            out += QLatin1Char('-') + FilterValue(texts[i]) + QLatin1Char('|');
        else if (checks[i] == TFilterCheck::Greyed)
            out += QLatin1Char('+') + FilterValue(texts[i]) + QLatin1Char('|');
    }
    return out;
}
