/*
 * Implements the language file's text rules. WindowTextLine escapes a window text and then quotes
 * it; SplitWindowText removes only the quotes, and UnescapeWindowText undoes the escapes.
 * LayoutLanguageLines works in two passes: the first measures the key and caption columns over all
 * lines, and the second pads every line to those widths.
 */
#include "framework/LanguageText.h"

#include "framework/PercentCodec.h"

#include <algorithm>

namespace {

// A longer caption is not cut, because PadRight never shortens; it only pushes its own hint to the
// right.
constexpr qsizetype kMaxCaptionWidth = 35;

QString PadRight(const QString& text, qsizetype width)
{
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

bool IsFormatLine(const QString& line)
{
    return line.startsWith(QLatin1Char('"'));
}

} // namespace

QString EscapeWindowText(const QString& text)
{
    static const char* const hex = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // Every escaped character is below 256, so the two hex digits of its low byte are enough:
        // a tab gives "%09", "|" gives "%7C".
        if (u < 32 || u == '%' || u == '|') {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[(u >> 4) & 0xF]));
            out.append(QLatin1Char(hex[u & 0xF]));
        } else {
            out.append(ch);
        }
    }
    return out;
}

QString UnescapeWindowText(const QString& text)
{
    return PercentDecode(text);
}

QString QuoteText(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString DequoteText(const QString& text)
{
    if (!text.startsWith(QLatin1Char('"')))
        return text;
    QString out;
    // Example: "say ""hi""" gives say "hi". The text "a" b gives a, dropping the tail, and "abc,
    // which has no closing quote, comes back unchanged with its quote.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('"')) {
            out.append(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
            out.append(QLatin1Char('"'));
            ++i;
        } else {
            return out; // the closing quote; anything after it is not part of the text
        }
    }
    return text; // never closed: not a quoted text
}

QString JoinListText(const QStringList& items)
{
    // ["a","b"] gives "a~b~"; an empty list gives "", not "~".
    return items.isEmpty() ? QString() : items.join(QLatin1Char('~')) + QLatin1Char('~');
}

QStringList SplitListText(const QString& text)
{
    QStringList items = text.split(QLatin1Char('~'));
    // "a~b~" splits into a, b and an empty piece, which is dropped. "a~b" drops b here and appends
    // it again as rest. "" gives no items.
    items.removeLast(); // the piece after the last "~" (or the whole text without one) ...
    const qsizetype tail = text.lastIndexOf(QLatin1Char('~'));
    const QString rest = text.mid(tail + 1).trimmed();
    if (!rest.isEmpty())
        items.append(rest); // ... is an item only when something follows the last "~"
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

QString WindowTextLine(const QString& key, const QString& caption, const QString& hint, bool escape)
{
    return key + QLatin1Char('=') + QuoteText(escape ? EscapeWindowText(caption) : caption) +
           QLatin1Char('|') + QuoteText(EscapeWindowText(hint));
}

TWindowTextParts SplitWindowText(const QString& value)
{
    // Escaping turns each "|" in an escaped caption into %7C, so the first raw "|" ends the
    // caption.
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    TWindowTextParts parts;
    parts.caption = DequoteText((bar < 0 ? value : value.left(bar)).trimmed());
    parts.hint = bar < 0 ? QString() : DequoteText(value.mid(bar + 1).trimmed());
    return parts;
}

QStringList LayoutLanguageLines(QStringList lines)
{
    // The sort is stable, so lines that differ only in case keep their input order. '"' sorts
    // before digits and letters, so format lines come ahead of window texts whose keys start with
    // either.
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // pf and pk are the 1-based positions of "=" (key length plus one), and pc is the distance
    // from "=" to the next "|" (caption length plus one). Example: Form1.Btn="OK"|"tip" gives pk
    // 10 and pc 5, and is written as Form1.Btn   |"OK"   | "tip".
    qsizetype pf = 0, pk = 0, pc = 0;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('=')) + 1; // 1-based, 0 when absent
        if (IsFormatLine(line)) {
            pf = std::max(pf, eq);
        } else {
            pk = std::max(pk, eq);
            // The search starts at "=", so a "|" inside the key is ignored; a line with no "="
            // adds no caption width.
            const qsizetype bar = line.indexOf(QLatin1Char('|'), std::max<qsizetype>(eq - 1, 0)) + 1;
            if (eq > 0 && bar > 0)
                pc = std::max(pc, std::min(bar - eq, kMaxCaptionWidth));
        }
    }
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString rest = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        if (IsFormatLine(line)) {
            out.append(PadRight(key, pf + 1) + QStringLiteral(" | ") + rest);
        } else {
            const qsizetype bar = rest.indexOf(QLatin1Char('|'));
            const QString caption = (bar < 0 ? rest : rest.left(bar)).trimmed();
            const QString hint = bar < 0 ? QString() : rest.mid(bar + 1);
            out.append(PadRight(key, pk + 1) + QStringLiteral(" |") + PadRight(caption, pc + 1) +
                       QStringLiteral(" | ") + hint);
        }
    }
    return out;
}
