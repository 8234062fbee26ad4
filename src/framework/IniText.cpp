#include "framework/IniText.h"

namespace {

std::optional<QString> SectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool IsComment(const QString& trimmed)
{
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// The key of a "key=value" line, or nullopt for any other line.
std::optional<QString> KeyOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || IsComment(t) || t.startsWith('['))
        return std::nullopt;
    const qsizetype eq = t.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return t.left(eq).trimmed();
}

QString ValueOf(const QString& line)
{
    QString v = line.mid(line.indexOf('=') + 1).trimmed();
    // A value quoted by hand reads without its quotes, as the Windows reader does.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniText::TIniText(const QString& text)
{
    m_eol = text.contains(QLatin1String("\r\n")) || text.isEmpty() ? QStringLiteral("\r\n")
                                                                   : QStringLiteral("\n");
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_finalEol = body.isEmpty() || body.endsWith('\n');
    if (body.endsWith('\n'))
        body.chop(1);
    if (!body.isEmpty() || !text.isEmpty())
        m_lines = body.split('\n');
}

QString TIniText::ToText() const
{
    if (m_lines.isEmpty())
        return {};
    QString out = m_lines.join(m_eol);
    if (m_finalEol)
        out += m_eol;
    return out;
}

std::optional<TIniText::Range> TIniText::FindSection(const QString& section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = SectionName(m_lines[i]);
        if (!name || !Same(*name, section))
            continue;
        qsizetype end = i + 1;
        while (end < m_lines.size() && !SectionName(m_lines[end]))
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

qsizetype TIniText::FindKey(const Range& range, const QString& key) const
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto k = KeyOf(m_lines[i]);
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
    return ValueOf(m_lines[at]);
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
        const auto k = KeyOf(m_lines[i]);
        if (k && !keys.contains(*k, Qt::CaseInsensitive))
            keys.append(*k);
    }
    return keys;
}

QStringList TIniText::Sections() const
{
    QStringList names;
    for (const QString& line : m_lines) {
        const auto name = SectionName(line);
        if (name && !names.contains(*name, Qt::CaseInsensitive))
            names.append(*name);
    }
    return names;
}

void TIniText::SetValue(const QString& section, const QString& key, const QString& value)
{
    const auto range = FindSection(section);
    if (!range) {
        if (!m_lines.isEmpty() && !m_lines.back().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append('[' + section + ']');
        m_lines.append(key + '=' + value);
        m_finalEol = true;
        return;
    }
    const qsizetype at = FindKey(*range, key);
    if (at >= 0) {
        // Keep the key as the file spells it; only the value changes.
        const QString& line = m_lines[at];
        m_lines[at] = line.left(line.indexOf('=')).trimmed() + '=' + value;
        return;
    }
    // Append after the section's last non-blank line, so blank lines before the next section stay.
    qsizetype insertAt = range->end;
    while (insertAt > range->header + 1 && m_lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, key + '=' + value);
    if (insertAt == m_lines.size() - 1)
        m_finalEol = true;
}

bool TIniText::RemoveKey(const QString& section, const QString& key)
{
    const auto range = FindSection(section);
    if (!range)
        return false;
    const qsizetype at = FindKey(*range, key);
    if (at < 0)
        return false;
    m_lines.removeAt(at);
    return true;
}

bool TIniText::RemoveSection(const QString& section)
{
    const auto range = FindSection(section);
    if (!range)
        return false;
    m_lines.remove(range->header, range->end - range->header);
    return true;
}
