#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// The parsed lines of a profile file and the edits a write makes on them. The text is kept as it
// stands, with an index of its lines, so that a write changes nothing but the line of its key and
// a large file takes little more memory than its text.
class TIniText
{
public:
    explicit TIniText(QString text);

    const QString& ToText() const { return m_text; }

    std::optional<QString> Value(const QString& section, const QString& key) const;
    bool HasSection(const QString& section) const;
    QStringList Keys(const QString& section) const;
    QStringList Sections() const;

    void SetValue(const QString& section, const QString& key, const QString& value);
    bool RemoveKey(const QString& section, const QString& key);
    bool RemoveSection(const QString& section);

private:
    struct Line
    {
        qsizetype start;  // offset of the line in m_text
        qsizetype length; // without its line end
    };
    struct Range
    {
        qsizetype header; // index of the "[section]" line
        qsizetype end;    // one past the section's last line
    };

    QStringView LineAt(qsizetype index) const;
    qsizetype LineCount() const { return static_cast<qsizetype>(m_lines.size()); }
    std::optional<Range> FindSection(const QString& section) const;
    qsizetype FindKey(const Range& range, const QString& key) const;
    // Replaces count lines from first by lines, each ended by the file's line end.
    void Replace(qsizetype first, qsizetype count, const QStringList& lines);
    void Index();

    QString m_text;
    std::vector<Line> m_lines;
    QString m_eol;
};
