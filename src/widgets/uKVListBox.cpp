/*
 * Implements a virtual list: the owner supplies cell text, alignment and colours through
 * m_onDrawField and sort keys through m_onSortField, and the list keeps only m_lbInxArr, the data
 * index shown on each view row. RebuildIndex builds that array from the count, the sort column and
 * direction and the column filters, then gives it to the model. RowCells keeps each row's cells
 * until the next viewport paint or invalidation. Column widths and filters are stored under "LBx_"
 * + objectName in the section Subkey(), and LayoutColumns fits the last column to the viewport.
 */
#include "widgets/uKVListBox.h"

#include "framework/AppIni.h"
#include "framework/CleanName.h"
#include "framework/MessageBoxHook.h"
#include "framework/TextTrim.h"
#include "framework/gui/ShowingErrors.h"
#include "widgets/ColorRef.h"
#include "widgets/KVFilterPopup.h"
#include "widgets/KVListHeader.h"
#include "widgets/KVListModel.h"
#include "widgets/KVListRowPainter.h"
#include "widgets/ListColumns.h"
#include "widgets/ListFilter.h"
#include "widgets/ListRowIndex.h"

#include <QCollator>
#include <QHeaderView>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kPrefix = QStringLiteral("LBx_");

// Both Window and Base are set, so the frame and the viewport take the colour; auto fill makes the
// Window colour paint.
void SetBackground(QWidget* w, uint32_t color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ColorRefToQColor(color));
    p.setColor(QPalette::Base, ColorRefToQColor(color));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Settings writes happen in event handlers, where an exception must not escape to Qt.
const QString kSettingsErrorTitle = QStringLiteral("Error");

} // namespace

TKVListBox::TKVListBox(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The window's settings and language walk leaves the inner controls alone: the list stores its
    // own widths and filters.
    setProperty("kvOwnsChildren", true);
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { setAccessibleDescription(name); });

    m_model = new TKVListModel(this);
    m_lb = new QTableView(this);
    m_lb->setObjectName(QStringLiteral("lb"));
    m_hc = new TKVListHeader(this);
    m_hc->setObjectName(QStringLiteral("hc"));
    m_lb->setHorizontalHeader(m_hc);
    m_lb->setModel(m_model);
    m_lb->setItemDelegate(new TKVListRowPainter(this));
    m_lb->verticalHeader()->hide();
    m_lb->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_lb->verticalHeader()->setMinimumSectionSize(1);
    // A row is the font's height plus 2 pixels, until SetItemHeight.
    m_lb->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    m_lb->setShowGrid(false);
    m_lb->setWordWrap(false);
    m_lb->setCornerButtonEnabled(false);
    m_lb->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lb->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No horizontal scroll bar: LayoutColumns fits the columns to the viewport width.
    m_lb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lb->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_lb->setFrameShape(QFrame::NoFrame);
    m_lb->setMouseTracking(true);
    // The viewport's paint, resize and mouse events go through eventFilter.
    m_lb->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->setSpacing(0);
    layout->addWidget(m_lb);

    m_clb = new TKVFilterPopup(this);
    m_clb->setGeometry(0, 0, 5, 5);
    m_clb->hide();

    connect(m_hc, &QHeaderView::sectionClicked, this, &TKVListBox::HeaderClicked);
    connect(m_hc, &TKVListHeader::RightClicked, this, &TKVListBox::HeaderRightClicked);
    // Resizes made by the list itself run under m_layingOut and are ignored here; a user's drag
    // lays out again.
    connect(m_hc, &QHeaderView::sectionResized, this, [this] {
        if (!m_layingOut)
            LayoutColumns();
    });
    connect(m_lb->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { SetSelectedX(current.isValid() ? current.row() : -1); });
    connect(m_clb, &TKVFilterPopup::ChecksChanged, this, &TKVListBox::FilterChecksChanged);
    ApplyColors();
}

TKVListBox::~TKVListBox() = default;

// --- Columns

void TKVListBox::AddSection(const QString& caption, int width)
{
    const int n = SectionCount();
    m_model->SetColumns(n + 1);
    m_model->SetCaption(n, caption);
    // There are always as many filter strings as columns; the filter accessors check their index
    // against this list.
    m_filterStrings.resize(n + 1);
    m_layingOut = true;
    m_hc->resizeSection(n, width);
    m_layingOut = false;
}

void TKVListBox::ClearSections()
{
    m_model->SetColumns(0);
    m_filterStrings.clear();
}

int TKVListBox::SectionCount() const
{
    return m_model->columnCount();
}

QString TKVListBox::SectionCaption(int column) const
{
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void TKVListBox::SetSectionCaption(int column, const QString& caption)
{
    m_model->SetCaption(column, caption);
    m_hc->viewport()->update();
}

int TKVListBox::SectionWidth(int column) const
{
    return m_hc->sectionSize(column);
}

void TKVListBox::SetSectionWidth(int column, int width)
{
    m_layingOut = true;
    m_hc->resizeSection(column, width);
    m_layingOut = false;
    LayoutColumns();
}

QString TKVListBox::Subkey() const
{
    return m_subkey.isEmpty() ? window()->objectName() : m_subkey;
}

// --- Loading and layout

void TKVListBox::Loaded()
{
    const int n = SectionCount();
    const QString stored = AppIni().ReadString(Subkey(), kPrefix + objectName(), QString());
    // Widths are read for every column but the last; LayoutColumns gives the last its width.
    const QList<int> widths = ParseColumnWidths(stored, std::max(n - 1, 0));
    m_layingOut = true;
    for (int i = 0; i < widths.size(); ++i)
        m_hc->resizeSection(i, widths[i]);
    m_layingOut = false;
    // The text just read counts as written, so an unchanged layout is not written back.
    m_writtenWidths = stored;
    // -1 makes SetCount(0) rebuild the index even when the count was already 0.
    m_count = -1;
    SetCount(0);
    for (int i = 0; i < n; ++i)
        m_filterStrings[i] = AppIni().ReadString(Subkey(), FilterKey(i), QString());
    LayoutColumns();
    ApplyColors();
}

void TKVListBox::LayoutColumns()
{
    const int n = SectionCount();
    // m_layingOut also stops this call from running again out of its own resizeSection.
    if (n == 0 || m_layingOut)
        return;
    int sum = 0;
    for (int i = 0; i < n - 1; ++i)
        sum += m_hc->sectionSize(i);
    m_layingOut = true;
    // Only the last column is resized; its width comes from the sum of the other columns and the
    // viewport width.
    m_hc->resizeSection(n - 1, LastColumnWidth(sum, m_lb->viewport()->width()));
    m_layingOut = false;
    // Widths are stored only once IsLoaded() holds.
    if (IsLoaded())
        ShowingErrors([this] { WriteWidths(); }, kSettingsErrorTitle);
    m_lb->viewport()->update();
    emit OnResize();
}

void TKVListBox::WriteWidths()
{
    QList<int> widths;
    for (int i = 0; i + 1 < SectionCount(); ++i)
        widths.append(m_hc->sectionSize(i));
    const QString text = ColumnWidthsText(widths);
    // Resizing a window reports many sizes; only a changed text goes to the file.
    if (text == m_writtenWidths)
        return;
    AppIni().WriteString(Subkey(), kPrefix + objectName(), text);
    m_writtenWidths = text;
}

QString TKVListBox::FilterKey(int column) const
{
    // E.g. objectName "lst" gives "LBx_lst.filter." followed by the cleaned caption.
    return kPrefix + objectName() + QLatin1String(".filter.") + CleanName(SectionCaption(column));
}

void TKVListBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutColumns();
}

// --- Row index

void TKVListBox::SetCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    RebuildIndex();
}

QString TKVListBox::CellText(int aInx, int dataInx, int column)
{
    QString text;
    // Joins every piece the owner draws for the cell, dropping alignment and colours.
    m_onDrawField(this, aInx, dataInx, column,
                  [&](const QString& s, QChar, uint32_t, uint32_t) { text += s; });
    return text;
}

QStringList TKVListBox::CellTexts(int dataInx)
{
    QStringList texts;
    for (int c = 0; c < SectionCount(); ++c)
        texts.append(CellText(dataInx, dataInx, c));
    return texts;
}

QStringList TKVListBox::SortKeys(int dataInx)
{
    QStringList keys;
    for (int c = 0; c < SectionCount(); ++c) {
        QString key;
        m_onSortField(this, dataInx, c, [&](const QString& s) { key += s; });
        keys.append(key);
    }
    return keys;
}

void TKVListBox::RebuildIndex()
{
    const qsizetype before = m_lbInxArr.size();
    TRowIndexInput in;
    in.count = m_count;
    in.sortCol = m_sortCol;
    in.sortDir = m_sortDir;
    in.filters = m_filterStrings;
    // Each callback is set only when the owner gave the matching handler.
    if (m_onDrawField)
        in.cellTexts = [this](int d) { return CellTexts(d); };
    if (m_onSortField)
        in.sortKeys = [this](int d) { return SortKeys(d); };
    m_lbInxArr = BuildRowIndex(in);
    // Rows may now show other data, so no cached cells are kept.
    m_rowCache.clear();
    m_model->SetRows(m_lbInxArr);
    m_lb->viewport()->update();
    m_hc->viewport()->update();
    // Only a change in the number of shown rows runs LayoutColumns again, which also emits
    // OnResize.
    if (before != m_lbInxArr.size())
        LayoutColumns();
}

void TKVListBox::Sort(int aColumn, TSortDir aSortDir)
{
    // An out-of-range column keeps the sort column, and sdDefault keeps the direction; the index
    // is rebuilt either way.
    if (aColumn >= 0 && aColumn < SectionCount())
        m_sortCol = aColumn;
    if (aSortDir != TSortDir::sdDefault)
        m_sortDir = aSortDir;
    RebuildIndex();
}

void TKVListBox::HeaderClicked(int section)
{
    // Clicking the sorted column flips the direction; clicking another column makes it the sort
    // column and keeps the direction. E.g. sdUp on column 2: a click on 2 gives sdDown, then a
    // click on 3 sorts column 3 sdDown.
    if (section == m_sortCol)
        m_sortDir = m_sortDir == TSortDir::sdUp ? TSortDir::sdDown : TSortDir::sdUp;
    else
        m_sortCol = section;
    m_hc->viewport()->update();
    RebuildIndex();
}

void TKVListBox::Invalidate()
{
    m_rowCache.clear();
    m_lb->viewport()->update();
}

void TKVListBox::InvalidateItems(const QSet<int>& dataIndices)
{
    if (dataIndices.isEmpty())
        return;
    m_rowCache.clear();
    QWidget* viewport = m_lb->viewport();
    // Only the rows on screen are checked; rowAt gives -1 when no row is at the top, hence the
    // clamp to 0.
    const int first = std::max(m_lb->rowAt(0), 0);
    const int below = m_lb->rowAt(viewport->height() - 1);
    // Below the last row rowAt gives -1; then the last row is count - 1, bounded by the index
    // size. E.g. 100 items filtered to 5 in a tall view: min(99, 4) = 4.
    const int last = std::min(below < 0 ? m_count - 1 : below, int(m_lbInxArr.size()) - 1);
    for (int row = first; row <= last; ++row)
        if (dataIndices.contains(m_lbInxArr[row]))
            viewport->update(0, m_lb->rowViewportPosition(row), viewport->width(), m_lb->rowHeight(row));
}

// --- Painting support

const QVector<TKVListBox::Cell>& TKVListBox::RowCells(int row)
{
    auto it = m_rowCache.find(row);
    if (it != m_rowCache.end())
        return *it;
    // operator[] inserts an empty entry first, so a row out of range or without a handler is
    // cached empty too.
    QVector<Cell>& cells = m_rowCache[row];
    if (!m_onDrawField || row < 0 || row >= m_count || row >= m_lbInxArr.size())
        return cells;
    const int d = m_lbInxArr[row];
    // Each call of draw appends a cell, so a column can give several cells or none.
    const TDrawNextField draw = [&cells](const QString& s, QChar align, uint32_t fc, uint32_t bc) {
        cells.append(Cell{s, align, fc, bc});
    };
    // A std::exception from the owner is shown in a message box; cells appended before it stay in
    // the cache.
    try {
        for (int c = 0; c < SectionCount(); ++c)
            m_onDrawField(this, row, d, c, draw);
    } catch (const std::exception& e) {
        // The owner's error while a row is painted; the row stays partly painted.
        ShowMessageBox(QStringLiteral("Error"),
                       QStringLiteral("Error in ListdrawItem\r\n") + QString::fromUtf8(e.what()));
    }
    return cells;
}

bool TKVListBox::ColumnFiltered(int column) const
{
    return column >= 0 && column < m_filterStrings.size() && FilterActive(TrimText(m_filterStrings[column]));
}

// --- Selection and scrolling

int TKVListBox::ItemIndex() const
{
    const QModelIndex current = m_lb->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TKVListBox::SetItemIndex(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        m_lb->selectionModel()->clear();
        return;
    }
    m_lb->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TKVListBox::SetSelectedX(int row)
{
    const int x = row >= 0 && row < m_lbInxArr.size() ? m_lbInxArr[row] : -1;
    // OnSelect fires only for a new data index; a current row that still shows the same data item
    // emits nothing.
    if (x == m_selectedX)
        return;
    m_selectedX = x;
    emit OnSelect(x);
}

void TKVListBox::Scroll(int i)
{
    QScrollBar* bar = m_lb->verticalScrollBar();
    // With per-item scrolling, i counts rows; a negative i scrolls up.
    bar->setValue(bar->value() + i);
}

int TKVListBox::TopRow() const
{
    return m_lb->rowAt(0);
}

void TKVListBox::GetColumnText(int Inx, QStringList& sl)
{
    sl.clear();
    if (!m_onDrawField)
        return;
    // Texts come in shown order, with filtered rows left out and -1 as the row index.
    for (int d : std::as_const(m_lbInxArr))
        sl.append(CellText(-1, d, Inx));
}

// --- Filters

QString TKVListBox::FilterString(int column) const
{
    return column >= 0 && column < m_filterStrings.size() ? m_filterStrings[column] : QString();
}

void TKVListBox::SetFilterString(int column, const QString& filter)
{
    if (column < 0 || column >= m_filterStrings.size())
        return;
    m_filterStrings[column] = filter;
    AppIni().WriteString(Subkey(), FilterKey(column), filter);
    RebuildIndex();
}

void TKVListBox::HeaderRightClicked(int x)
{
    int column = -1;
    // The column is the last one whose left edge is at or left of x.
    for (int c = 0; c < SectionCount(); ++c) {
        if (m_hc->sectionViewportPosition(c) <= x)
            column = c;
    }
    if (column >= 0)
        OpenFilterPopup(column);
}

void TKVListBox::OpenFilterPopup(int column)
{
    m_filterSL.clear();
    // The text list is emptied first, so an early return leaves it empty and the popup unfilled.
    if (m_count <= 0 || !m_onDrawField || column < 0 || column >= SectionCount())
        return;
    m_filterInx = column;
    // Every item's text, also of rows hidden now; each distinct text (without case) once, sorted.
    QStringList texts;
    texts.reserve(m_count);
    for (int d = 0; d < m_count; ++d)
        texts.append(CellText(d, d, column));
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort followed by dropping neighbours that are equal without case keeps the first
    // spelling in data order; e.g. "b", "A", "a" gives "A", "b".
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    for (const QString& t : std::as_const(texts)) {
        if (m_filterSL.isEmpty() || collator.compare(m_filterSL.last(), t) != 0)
            m_filterSL.append(t);
    }

    QList<TFilterCheck> checks;
    for (const QString& t : std::as_const(m_filterSL))
        checks.append(FilterCheckOf(m_filterStrings[column], t));
    m_clb->Fill(m_filterSL, checks);
    const int left = m_hc->mapTo(this, QPoint(m_hc->sectionViewportPosition(column), 0)).x();
    const int rowHeight = std::max(m_clb->sizeHintForRow(0), 1);
    // The popup height is rows + 4 pixels, capped at the viewport height but at least one row; 12
    // rows of 16 pixels give 196.
    const int height = std::min(int(m_filterSL.size()) * rowHeight + 4, m_lb->viewport()->height());
    // Placed 8 pixels right of the column's left edge and 8 pixels down, 80 pixels wider than the
    // column.
    m_clb->setGeometry(left + 8, 8, m_hc->sectionSize(column) + 80, std::max(height, rowHeight + 4));
    m_clb->show();
    m_clb->raise();
}

void TKVListBox::FilterChecksChanged()
{
    // m_filterInx can point past the columns after ClearSections; then nothing is stored.
    if (m_filterInx < 0 || m_filterInx >= SectionCount())
        return;
    const QString filter = BuildFilterString(m_clb->Texts(), m_clb->Checks());
    ShowingErrors([&] { SetFilterString(m_filterInx, filter); }, kSettingsErrorTitle);
}

// --- Colours

void TKVListBox::ApplyColors()
{
    SetBackground(this, m_bgColor);
    SetBackground(m_lb->viewport(), m_bgColor);
    Invalidate();
}

void TKVListBox::SetBGColor(uint32_t c)
{
    m_bgColor = c;
    ApplyColors();
}

int TKVListBox::ItemHeight() const
{
    return m_lb->verticalHeader()->defaultSectionSize();
}

void TKVListBox::SetItemHeight(int pixels)
{
    m_lb->verticalHeader()->setDefaultSectionSize(pixels);
}

void TKVListBox::SetHint(const QString& hint)
{
    setToolTip(hint);
    m_hc->setToolTip(hint);
    m_lb->setToolTip(hint);
}

// --- Row mouse events

bool TKVListBox::HitTest(const QPoint& pos, TLBMouseEvent& hit) const
{
    // A point below the last row, or on a row outside the index, gives no hit.
    const int row = m_lb->rowAt(pos.y());
    if (row < 0 || row >= m_lbInxArr.size())
        return false;
    int col = -1;
    for (int c = 0; c < SectionCount(); ++c) {
        if (m_hc->sectionViewportPosition(c) <= pos.x())
            col = c;
    }
    if (col < 0)
        return false;
    const int left = m_hc->sectionViewportPosition(col);
    // The last column reaches the viewport's right edge; aRect's right and bottom are inclusive,
    // and aX and aY are relative to the cell.
    const int right =
        col + 1 < SectionCount() ? m_hc->sectionViewportPosition(col + 1) : m_lb->viewport()->width();
    const int top = m_lb->rowViewportPosition(row);
    hit.aRow = row;
    hit.aCol = col;
    hit.aDataInx = m_lbInxArr[row];
    hit.aRect = QRect(QPoint(left, top), QPoint(right - 1, top + m_lb->rowHeight(row) - 1));
    hit.aX = pos.x() - left;
    hit.aY = pos.y() - top;
    return true;
}

void TKVListBox::SetMouseIn(bool in)
{
    // Enter and leave are emitted only on a change.
    if (in == m_mouseIn)
        return;
    m_mouseIn = in;
    if (in)
        emit OnMouseEnter();
    else
        emit OnMouseLeave();
}

void TKVListBox::RowMouse(QEvent* event)
{
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint pos = me->position().toPoint();
    void (TKVListBox::*signal)(const TLBMouseEvent&) = nullptr;
    switch (event->type()) {
    case QEvent::MouseMove:
        // A move to the same point is dropped; m_lastMouse is kept for moves only.
        if (pos == m_lastMouse)
            return;
        m_lastMouse = pos;
        signal = &TKVListBox::OnMouseMove;
        break;
    case QEvent::MouseButtonPress:
        signal = &TKVListBox::OnMouseDown;
        break;
    // Besides move and press, only release reaches here, because eventFilter routes just these
    // three events.
    default:
        signal = &TKVListBox::OnMouseUp;
        break;
    }
    // While the signal is not connected nothing is hit-tested, and enter and leave are not updated
    // either.
    if (!isSignalConnected(QMetaMethod::fromSignal(signal)))
        return;
    TLBMouseEvent hit;
    const bool onRow = HitTest(pos, hit);
    SetMouseIn(onRow);
    if (!onRow)
        return;
    // Moves report no button; Shift carries all keyboard modifiers.
    hit.Button = event->type() == QEvent::MouseMove ? Qt::NoButton : me->button();
    hit.Shift = me->modifiers();
    emit(this->*signal)(hit);
}

bool TKVListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lb->viewport()) {
        switch (event->type()) {
        case QEvent::Paint:
            // Each paint asks the owner afresh, for the rows it paints only.
            m_rowCache.clear();
            break;
        case QEvent::Resize:
            LayoutColumns();
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            RowMouse(event);
            break;
        case QEvent::Leave:
            SetMouseIn(false);
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
