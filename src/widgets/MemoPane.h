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
    // A tail first grows the last line (as AppendToLastLine), in the same edit as the new lines.
    void AddMemoLines(const QList<TMemoLine>& lines, bool limit = true, const QString& tail = QString());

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

    // Brackets one tick's edits (cuts at the top, a grown last line, appended lines). A pane
    // that keeps a screenful scrolls at every new line; QPlainTextEdit would paint all of it
    // again. Within the bracket the viewport takes no repaint requests; at its end the lines that
    // stayed are moved on screen by a scroll of the pixels already there (only the text's band:
    // the margin above it and the empty rows below it stay as they are), and only the last line
    // if it grew, the new lines and what the cut left uncovered are painted. A pane with the
    // focus or a selection (a caret or highlight would move with the text) and a pane whose view
    // moved sideways or was rewritten are painted whole, as before.
    void BeginEdit();
    void EndEdit();

private:
    void AppendLines(const QString& tail, const QList<TMemoLine>& lines, qsizetype first);
    void CutTo(int keep);
    void RemoveAll();
    // Top of block number n in viewport pixels.
    qreal BlockTop(int n) const;

    int m_limitHeight = -1;
    bool m_empty = true;

    // The open edit bracket (BeginEdit .. EndEdit).
    struct TEdit
    {
        int depth = 0;
        bool scroll = false;    // the lines that stay are scrolled, not painted again
        int anchor = -1;        // number of the last block before the edit
        qreal anchorTop = 0;    // its top in viewport pixels before the edit
        qreal anchorBottom = 0; // and its bottom
        qreal textTop = 0;      // top of the first block in viewport pixels before the edit
        int removedTop = 0;     // blocks cut at the top since
        bool grown = false;     // text was appended to the last line since
        bool rewritten = false; // the whole text was removed since
        int horizontal = 0;     // horizontal scroll bar value before the edit
    } m_edit;
};

// BeginEdit on construction, EndEdit on destruction, also when an edit raises.
class TMemoPaneEdit
{
public:
    explicit TMemoPaneEdit(TMemoPane& pane) : m_pane(pane) { m_pane.BeginEdit(); }
    ~TMemoPaneEdit() { m_pane.EndEdit(); }
    TMemoPaneEdit(const TMemoPaneEdit&) = delete;
    TMemoPaneEdit& operator=(const TMemoPaneEdit&) = delete;

private:
    TMemoPane& m_pane;
};
