#pragma once

#include "widgets/ListTypes.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class QTableView;
class TKVListHeader;
class TKVListModel;
class TKVFilterPopup;

// A multi-column list that holds no data of its own. The owner keeps items numbered
// 0 .. Count-1 (data indices), sets Count and answers the OnDrawField callback for the text of a
// cell; the list asks it only for rows it paints, and once per item when it rebuilds its row
// index (on a change of Count, a sort or a filter). Rows keep their order while texts change
// until then; Invalidate() repaints without rebuilding.
//
// A left click on a header section sorts by that column (a second click reverses); a right
// click opens a three-state check list of the column's distinct values that hides (unchecked)
// or forces (greyed) rows. Column widths and filters live in the owner's settings section:
// "LBx_" + objectName() holds the widths of all columns but the last ("100,100,"), and
// "LBx_" + objectName() + ".filter." + CleanName(caption) each column's filter string.
//
// Use: set objectName, add the sections, set OnDrawField (and OnSortField), then Loaded();
// afterwards set Count and call Invalidate() when texts change. Main thread only.
class TKVListBox : public QFrame
{
    Q_OBJECT
public:
    explicit TKVListBox(QWidget* parent = nullptr);
    ~TKVListBox() override;

    // --- Columns ("Sections"): caption and width of each column. Set them before Loaded().
    void AddSection(const QString& caption, int width = 100);
    void ClearSections();
    int SectionCount() const;
    QString SectionCaption(int column) const;
    void SetSectionCaption(int column, const QString& caption);
    int SectionWidth(int column) const;
    void SetSectionWidth(int column, int width); // lays out the columns again

    // The settings section; empty (the default) means the objectName of the owning window.
    void SetSubkey(const QString& subkey) { m_subkey = subkey; }
    QString Subkey() const;

    // Reads widths and filters from the settings, lays out the columns and sets Count to 0.
    // Called once, after objectName, sections, callbacks and the settings section are in place.
    void Loaded();
    bool IsLoaded() const { return m_count >= 0; }

    void SetOnDrawField(TOnDrawField f) { m_onDrawField = std::move(f); }
    void SetOnSortField(TOnSortField f) { m_onSortField = std::move(f); }

    // Number of data items; -1 until Loaded(). Writing a different value rebuilds the row
    // index; writing the same value does nothing (no re-sort, no repaint).
    int Count() const { return m_count; }
    void SetCount(int count);

    // The selected row of the inner list (a row number, not a data index); -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int row);

    // Data index of the selected row. Writing a row number r >= 0 stores the data index of row
    // r, -1 stores -1; a change emits OnSelect. The inner list's selection is not touched.
    int SelectedX() const { return m_selectedX; }
    void SetSelectedX(int row);

    // Makes aColumn the sort column when it is a valid column, sets the direction unless it is
    // sdDefault, and rebuilds the row index.
    void Sort(int aColumn, TSortDir aSortDir);
    int SortCol() const { return m_sortCol; }
    TSortDir SortDir() const { return m_sortDir; }

    // Repaints the rows (texts changed, Count did not); does not rebuild the row index. The
    // header repaints itself when its captions, sort or filters change.
    void Invalidate();
    // Repaints the rows shown for these data indices only (their texts changed).
    void InvalidateItems(const QSet<int>& dataIndices);

    // The texts of column Inx for every row shown, in row order, one per row (asked with aInx -1).
    void GetColumnText(int Inx, QStringList& sl);
    // A copy of the row -> data index array.
    void GetLBInxArr(TIntArr& ia) const { ia = m_lbInxArr; }
    int RowCount() const { return int(m_lbInxArr.size()); }
    // Moves the first visible row by i rows.
    void Scroll(int i);
    int TopRow() const;
    bool IsActive(int) const { return true; }
    bool ScrollTo(int) { return true; }

    // Filter string of a column: "" or "|" followed by entries "-V|" (hide) and "+V|" (force).
    QString FilterString(int column) const;
    // Sets a column's filter string, writes it to the settings and rebuilds the row index.
    void SetFilterString(int column, const QString& filter);

    // Opens the filter pop-up of a column (as a right click on its section does); nothing when
    // Count is 0.
    void OpenFilterPopup(int column);
    TKVFilterPopup* FilterPopup() const { return m_clb; }

    // Colours as 00BBGGRR values.
    uint32_t SelectBGColor() const { return m_selectColor; }
    void SetSelectBGColor(uint32_t c) { SetRowColor(m_selectColor, c); }
    uint32_t SelectTextColor() const { return m_selectTextColor; }
    void SetSelectTextColor(uint32_t c) { SetRowColor(m_selectTextColor, c); }
    uint32_t TextColor() const { return m_textColor; }
    void SetTextColor(uint32_t c) { SetRowColor(m_textColor, c); }
    uint32_t BGColor() const { return m_bgColor; }
    void SetBGColor(uint32_t c);
    // Kept for the owner; the area the list does not paint shows BGColor.
    uint32_t color() const { return m_color; }
    void setColor(uint32_t c) { m_color = c; }

    int ItemHeight() const;
    void SetItemHeight(int pixels);

    // Tool tip of the panel, the header and the rows at once.
    void SetHint(const QString& hint);

    // Row and cell under a point of the inner list's viewport; false when it is on no row.
    bool HitTest(const QPoint& pos, TLBMouseEvent& hit) const;

    QTableView* List() const { return m_lb; }
    TKVListHeader* Header() const { return m_hc; }

    // --- Used by the model, the row painter and the header.
    struct Cell
    {
        QString text;
        QChar align;
        uint32_t fc = kRowColor;
        uint32_t bc = kRowColor;
    };
    // The cells the owner draws for a row (cached while one paint of the list runs).
    const QVector<Cell>& RowCells(int row);
    // Called by the row painter for the selected row.
    void SelectedRowPainted(int row) { SetSelectedX(row); }
    bool ColumnFiltered(int column) const;

signals:
    // The data index of the selected row changed (-1: none).
    void OnSelect(int aDataInx);
    // Row mouse events after the cell hit test (only on a row).
    void OnMouseMove(const TLBMouseEvent& e);
    void OnMouseDown(const TLBMouseEvent& e);
    void OnMouseUp(const TLBMouseEvent& e);
    // The mouse came onto a row / left the rows.
    void OnMouseEnter();
    void OnMouseLeave();
    // The columns were laid out again (resize of the list or of a section).
    void OnResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RebuildIndex();
    void LayoutColumns();
    void WriteWidths();
    QString FilterKey(int column) const;
    void HeaderClicked(int section);
    void HeaderRightClicked(int x);
    void FilterChecksChanged();
    void RowMouse(QEvent* event);
    void SetMouseIn(bool in);
    // The text the owner draws for one cell (aInx as the owner's callback gets it).
    QString CellText(int aInx, int dataInx, int column);
    QStringList CellTexts(int dataInx);
    QStringList SortKeys(int dataInx);
    void ApplyColors();
    void SetRowColor(uint32_t& field, uint32_t c)
    {
        field = c;
        Invalidate();
    }

    QTableView* m_lb = nullptr;
    TKVListHeader* m_hc = nullptr;
    TKVListModel* m_model = nullptr;
    TKVFilterPopup* m_clb = nullptr;

    TOnDrawField m_onDrawField;
    TOnSortField m_onSortField;
    QString m_subkey;
    int m_count = -1;
    int m_sortCol = 0;
    TSortDir m_sortDir = TSortDir::sdUp;
    QStringList m_filterStrings;
    TIntArr m_lbInxArr;
    int m_filterInx = -1;
    QStringList m_filterSL;
    int m_selectedX = -1;
    bool m_mouseIn = false;
    QPoint m_lastMouse{-1, -1};
    bool m_layingOut = false;
    QString m_writtenWidths;

    uint32_t m_selectColor = 0xD7D7FF;
    uint32_t m_selectTextColor = 0x800000;
    uint32_t m_textColor = 0xFF0000;
    uint32_t m_bgColor = 0xD0F0F0;
    uint32_t m_color = 0xD0F0F0;

    QHash<int, QVector<Cell>> m_rowCache; // row -> cells, valid during one paint of the list
};
