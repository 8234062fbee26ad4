/*
 * Keeps a profile's text verbatim beside a table of line offsets; lookups scan lines through that
 * table, and every edit goes through Replace, which splices new lines into the text and rebuilds
 * the table. Sections and keys match without regard to case, and the first match wins when a name
 * repeats.
 */
#include "framework/IniText.h"

namespace {

// "[ sys ] note" gives "sys"; a line with "[" but no "]" is not a header.
std::optional<QStringView> SectionName(QStringView line)
{
    const QStringView t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool IsComment(QStringView trimmed)
{
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// The key of a "key=value" line, or nullopt for any other line.
std::optional<QStringView> KeyOf(QStringView line)
{
    const QStringView t = line.trimmed();
    if (t.isEmpty() || IsComment(t) || t.startsWith('['))
        return std::nullopt;
    const qsizetype eq = t.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return t.left(eq).trimmed();
}

QString ValueOf(QStringView line)
{
    // Everything after the first "=" is the value, so "url=a=b" reads "a=b".
    QStringView v = line.mid(line.indexOf('=') + 1).trimmed();
    // A value quoted by hand reads without its quotes, as the Windows reader does.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.toString();
}

bool Same(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniText::TIniText(QString text) : m_text(std::move(text))
{
    // An empty text starts with CRLF; otherwise the file's own line end is kept, CRLF as soon as
    // any line uses it.
    m_eol = m_text.contains(QLatin1String("\r\n")) || m_text.isEmpty() ? QStringLiteral("\r\n")
                                                                       : QStringLiteral("\n");
    Index();
}

void TIniText::Index()
{
    m_lines.clear();
    qsizetype start = 0;
    // A final "\n" makes no empty last line: "a\r\nb\n" gives two lines, "a" at offset 0 and "b"
    // at offset 3, each without its line end.
    while (start < m_text.size()) {
        qsizetype nl = m_text.indexOf('\n', start);
        const qsizetype next = nl < 0 ? m_text.size() : nl + 1;
        if (nl < 0)
            nl = m_text.size();
        else if (nl > start && m_text.at(nl - 1) == '\r')
            --nl;
        m_lines.push_back(Line{start, nl - start});
        start = next;
    }
    m_lines.shrink_to_fit();
}

QStringView TIniText::LineAt(qsizetype index) const
{
    const Line& line = m_lines[static_cast<size_t>(index)];
    return QStringView(m_text).mid(line.start, line.length);
}

void TIniText::Replace(qsizetype first, qsizetype count, const QStringList& lines)
{
    // An index at or past the last line maps to the end of the text, which is how appends are
    // expressed.
    const qsizetype from = first < LineCount() ? m_lines[size_t(first)].start : m_text.size();
    const qsizetype to = first + count < LineCount() ? m_lines[size_t(first + count)].start : m_text.size();
    QString middle;
    // A last line without its line end gets one before anything follows it.
    if (from == m_text.size() && from > 0 && !m_text.endsWith('\n') && !lines.isEmpty())
        middle += m_eol;
    for (const QString& line : lines)
        middle += line + m_eol;
    // The file's last line keeps having no line end when it had none.
    const bool lastWithoutEnd = to == m_text.size() && count > 0 && !m_text.endsWith('\n');
    // Example: in "[s]\nk=1", setting k to 2 replaces the last line; middle is "k=2\n", chopped to
    // "k=2", giving "[s]\nk=2".
    if (lastWithoutEnd && !lines.isEmpty())
        middle.chop(m_eol.size());
    m_text.replace(from, to - from, middle);
    Index();
}

std::optional<TIniText::Range> TIniText::FindSection(const QString& section) const
{
    for (qsizetype i = 0; i < LineCount(); ++i) {
        const auto name = SectionName(LineAt(i));
        if (!name || !Same(*name, section))
            continue;
        qsizetype end = i + 1;
        // A section runs up to the next header line of any name, or to the end of the file.
        while (end < LineCount() && !SectionName(LineAt(end)))
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

qsizetype TIniText::FindKey(const Range& range, const QString& key) const
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto k = KeyOf(LineAt(i));
        if (k && Same(*k, key))
            return i;
    }
    return -1;
}

std::optional<QString> TIniText::Value(const QString& section, const QString& key) const
{
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    const qsizetype at = FindKey(*range, key);
    if (at < 0)
        return std::nullopt;
    return ValueOf(LineAt(at));
}

bool TIniText::HasSection(const QString& section) const
{
    return FindSection(section).has_value();
}

QStringList TIniText::Keys(const QString& section) const
{
    QStringList keys;
    const auto range = FindSection(section);
    if (!range)
        return keys;
    for (qsizetype i = range->header + 1; i < range->end; ++i) {
        const auto k = KeyOf(LineAt(i));
        // A key written twice in a section is listed once, in the spelling of its first line.
        if (k && !keys.contains(*k, Qt::CaseInsensitive))
            keys.append(k->toString());
    }
    return keys;
}

QStringList TIniText::Sections() const
{
    QStringList names;
    for (qsizetype i = 0; i < LineCount(); ++i) {
        const auto name = SectionName(LineAt(i));
        if (name && !names.contains(*name, Qt::CaseInsensitive))
            names.append(name->toString());
    }
    return names;
}

void TIniText::SetValue(const QString& section, const QString& key, const QString& value)
{
    const auto range = FindSection(section);
    if (!range) {
        QStringList added;
        // A blank line separates the new section from a non-blank last line; section and key are
        // appended at the end of the file.
        if (LineCount() > 0 && !LineAt(LineCount() - 1).trimmed().isEmpty())
            added << QString();
        added << '[' + section + ']' << key + '=' + value;
        Replace(LineCount(), 0, added);
        return;
    }
    const qsizetype at = FindKey(*range, key);
    if (at >= 0) {
        // Keep the key as the file spells it; only the value changes.
        const QStringView line = LineAt(at);
        // Indentation and spaces around "=" are not kept: "  Port = 5" set to 7 becomes "Port=7".
        Replace(at, 1, {line.left(line.indexOf('=')).trimmed().toString() + '=' + value});
        return;
    }
    // Append after the section's last non-blank line, so blank lines before the next section stay.
    qsizetype insertAt = range->end;
    // Trailing blank lines of the section are skipped backwards, stopping just after the header.
    while (insertAt > range->header + 1 && LineAt(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    Replace(insertAt, 0, {key + '=' + value});
}

bool TIniText::RemoveKey(const QString& section, const QString& key)
{
    const auto range = FindSection(section);
    if (!range)
        return false;
    const qsizetype at = FindKey(*range, key);
    if (at < 0)
        return false;
    // An empty list with count 1 drops the line together with its line end.
    Replace(at, 1, {});
    return true;
}

bool TIniText::RemoveSection(const QString& section)
{
    const auto range = FindSection(section);
    if (!range)
        return false;
    // The header and every line up to the next header go, comments and blank lines included.
    Replace(range->header, range->end - range->header, {});
    return true;
}
