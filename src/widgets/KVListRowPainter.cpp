#include "widgets/KVListRowPainter.h"

#include "widgets/ColorRef.h"
#include "widgets/uKVListBox.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

TKVListRowPainter::TKVListRowPainter(TKVListBox* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

void TKVListRowPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const int row = index.row();
    const int column = index.column();
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        m_owner->SelectedRowPainted(row);
    const QColor rowBack = ColorRefToQColor(selected ? m_owner->SelectBGColor() : m_owner->BGColor());
    const QColor rowText = ColorRefToQColor(selected ? m_owner->SelectTextColor() : m_owner->TextColor());
    const QRect r = option.rect;
    // The grid: the cell's last pixel column and last pixel row.
    const QColor grid = QApplication::palette().color(QPalette::Active, QPalette::Mid);
    painter->fillRect(r, grid);

    const auto& cells = m_owner->RowCells(row);
    if (column >= cells.size()) {
        // After the last cell the owner drew: the row background (the bottom grid line stays).
        painter->fillRect(QRect(r.left(), r.top(), r.width(), r.height() - 1), rowBack);
        return;
    }
    const TKVListBox::Cell& cell = cells[column];
    const QRect inner(r.left(), r.top(), r.width() - 1, r.height() - 1);
    painter->fillRect(inner, cell.bc == kRowColor ? rowBack : ColorRefToQColor(cell.bc));
    if (cell.text.isEmpty())
        return;
    painter->save();
    painter->setClipRect(inner);
    painter->setFont(option.font);
    painter->setPen(cell.fc == kRowColor ? rowText : ColorRefToQColor(cell.fc));
    const QFontMetrics fm(option.font);
    if (cell.align == QLatin1Char('R')) {
        // Ends 7 pixels before the column's right end.
        const int right = r.left() + r.width() - 7;
        painter->drawText(right - fm.horizontalAdvance(cell.text), r.top() + fm.ascent(), cell.text);
    } else {
        painter->drawText(r.left() + 2, r.top() + fm.ascent(), cell.text);
    }
    painter->restore();
}

QSize TKVListRowPainter::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Rows have the list's fixed height; the owner is never asked for a size.
    return QSize(m_owner->SectionWidth(0), m_owner->ItemHeight());
}
