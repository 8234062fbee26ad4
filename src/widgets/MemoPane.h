#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <cstdint>

// One line for a batched append: text and colour (00BBGGRR).
struct TMemoLine
{
    QString text;
    uint32_t color = 0;
};

// A read-only pane of coloured lines (the Monitor, Terminal and Events panes). Lines are only
// ever appended at the end and cut from the top, block by block, so the cost of a line does not
// grow with the pane: the document is never rewritten or laid out again as a whole.
//
// AddMemoLine follows the program's rules: every character outside 32..127 becomes "|"; the
// line is appended in its colour; with Limit, first lines are deleted while the pane holds
// max(pane height, 26) div 14 lines or more; while DebugMode is on, the line also goes to the
// text log named after the pane's objectName.
class TMemoPane : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMemoPane(QWidget* parent = nullptr);

    // Appends one coloured line. Refresh repaints the pane at once. A text-log error is raised
    // after the line is shown (KvError).
    void AddMemoLine(const QString& text, uint32_t color, bool limit = true, bool refresh = false);
    // The same for many lines at once (one timer tick's worth), with one cut and one repaint.
    void AddMemoLines(const QList<TMemoLine>& lines, bool limit = true);

    // Appends text to the last line in the pane's text colour (no new line).
    void AppendToLastLine(const QString& text);
    // Deletes first lines while more than maxLines remain.
    void TrimTo(int maxLines);

    // The line limit of the pane's current height: max(height, 26) div 14 (a pane keeps one
    // line less).
    int LineLimit() const;
    // Lines shown, with an empty pane counting 0.
    int LineCount() const;
    QString LineText(int line) const;
    uint32_t LineColor(int line) const; // colour of the line's first character

    // The pane's height for the line limit; by default the viewport's height.
    void SetLimitHeight(int pixels) { m_limitHeight = pixels; }

private:
    void AppendLine(const QString& text, uint32_t color);
    void CutTo(int keep);
    void RemoveAll();

    int m_limitHeight = -1;
    bool m_empty = true;
};
