#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The parsed lines of a profile file and the edits a write makes on them. Every line is kept as
// it stands so that a write changes nothing but the line of its key.
class TIniText
{
public:
    explicit TIniText(const QString& text);

    QString ToText() const;

    std::optional<QString> Value(const QString& section, const QString& key) const;
    bool HasSection(const QString& section) const;
    QStringList Keys(const QString& section) const;
    QStringList Sections() const;

    void SetValue(const QString& section, const QString& key, const QString& value);
    bool RemoveKey(const QString& section, const QString& key);
    bool RemoveSection(const QString& section);

private:
    struct Range
    {
        qsizetype header; // index of the "[section]" line
        qsizetype end;    // one past the section's last line
    };

    std::optional<Range> FindSection(const QString& section) const;
    qsizetype FindKey(const Range& range, const QString& key) const;

    QStringList m_lines;
    QString m_eol;
    bool m_finalEol = true;
};
