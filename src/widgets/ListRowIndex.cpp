/*
 * Builds a list's row-to-data-index array. Each item's texts are fetched once and passed through
 * RowHidden. Each item that stays gets a rotated key, and the items are stable-sorted by that key
 * with a case-insensitive collator, then reversed for sdDown.
 */
#include "widgets/ListRowIndex.h"

#include "framework/TextTrim.h"
#include "framework/Tokens.h"
#include "widgets/ListFilter.h"

#include <QCollator>
#include <algorithm>
#include <vector>

QString RotatedSortKey(const QStringList& keys, bool trimKeys, int sortCol)
{
    // Each key preceded by a TAB; then sortCol + 1 times the text before the first TAB (trimmed)
    // moves from the front to the end, followed by a TAB.
    QString k;
    for (const QString& key : keys) {
        k += QLatin1Char('\t');
        k += trimKeys ? TrimText(key) : key;
    }
    // k starts with a TAB, so the first pass moves only the empty text before it; the next sortCol
    // passes bring the sort column's key to the front.
    for (int i = 0; i <= sortCol; ++i)
        k += GetToken(k, QLatin1Char('\t'), true) + QLatin1Char('\t');
    return k;
}

TIntArr BuildRowIndex(const TRowIndexInput& in)
{
    TIntArr rows;
    if (in.count <= 0)
        return rows;
    // With no sort, or no text callback, the filters are not applied either.
    if (in.sortDir == TSortDir::sdNone || !in.cellTexts) {
        rows.resize(in.count);
        for (int d = 0; d < in.count; ++d)
            rows[d] = d;
        return rows;
    }

    struct Entry
    {
        QString key;
        int dataInx;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(in.count));
    for (int d = 0; d < in.count; ++d) {
        const QStringList texts = in.cellTexts(d);
        // Hidden items get no entry, so the result can be shorter than count.
        if (RowHidden(texts, in.filters))
            continue;
        QString key = in.sortKeys ? RotatedSortKey(in.sortKeys(d), true, in.sortCol)
                                  : RotatedSortKey(texts, false, in.sortCol);
        entries.push_back({std::move(key), d});
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return collator.compare(a.key, b.key) < 0; });

    rows.reserve(qsizetype(entries.size()));
    for (const Entry& e : entries)
        rows.append(e.dataInx);
    // The reversal also flips items with equal keys, so with sdDown they end up in reverse data
    // order.
    if (in.sortDir == TSortDir::sdDown)
        std::reverse(rows.begin(), rows.end());
    return rows;
}
