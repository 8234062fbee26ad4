#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// One line of a text pane; a line without colour shows in the pane's default text colour.
struct TPaneLine
{
    QString text;
    std::optional<uint32_t> color;

    bool operator==(const TPaneLine&) const = default;
};

// The lines of one read-only text pane (Monitor, Terminal or Events), kept apart from the widget
// that shows them. The window repaints the widget when Revision() moves.
class TPaneText
{
public:
    // The pane's height in pixels, which limits how many lines an appended line leaves.
    void SetClientHeight(int pixels) { m_clientHeight = pixels; }
    int ClientHeight() const { return m_clientHeight; }

    // Appends text as a new last line in color (characters outside 32..127 become "|"), then
    // deletes first lines down to what fits the pane's height.
    void AddMemoLine(const QString& text, uint32_t color);

    // Appends one character to the last line. The pane rewrites its whole text for it, which
    // leaves every line in the default colour.
    void AppendChar(QChar ch);

    // Deletes first lines while more than maxLines remain.
    void TrimTo(int maxLines);

    void Clear();

    const QList<TPaneLine>& Lines() const { return m_lines; }
    QStringList Texts() const;
    quint64 Revision() const { return m_revision; }

private:
    QList<TPaneLine> m_lines;
    bool m_coloured = false; // some line has its own colour
    int m_clientHeight = 0;
    quint64 m_revision = 0;
};
