#pragma once

#include <QString>
#include <QStringList>

// The text rules of the language file: escapes, quotes, lists and the line layout.

// Every character below 32, every "%" and every "|" as "%" and two upper-case hex digits; so a
// caption "50%" is written "50%25".
QString EscapeWindowText(const QString& text);
// "%" and two hex digits (either case) back to that character; any other "%" stays.
QString UnescapeWindowText(const QString& text);

// text in double quotes, an inner quote doubled.
QString QuoteText(const QString& text);
// One level of double quotes removed (a doubled quote inside standing for one) from a text that
// starts and ends with one; any other text unchanged.
QString DequoteText(const QString& text);

// Items each followed by "~", and back (each trimmed, no item after a final "~").
QString JoinListText(const QStringList& items);
QStringList SplitListText(const QString& text);

// The line K="C"|"H" of one window text, C and H escaped (a combo box's items are joined first
// and given as caption, not escaped: pass escape false).
QString WindowTextLine(const QString& key, const QString& caption, const QString& hint, bool escape = true);

// Caption part and hint part of a window text's right-hand side V ("C" | "H"): split at the
// first "|", each trimmed and dequoted; still escaped.
struct TWindowTextParts
{
    QString caption;
    QString hint;
};
TWindowTextParts SplitWindowText(const QString& value);

// The lines K=rest (window texts and format lines) laid out as the file holds them: sorted
// without regard to case, format lines as K padded, " | ", rest; window texts as K padded, " |",
// caption part padded, " | ", hint part. Widths follow the longest key (window-text captions at
// most 35 wide).
QStringList LayoutLanguageLines(QStringList lines);
