#include "widgets/KVListRowPainter.h"

#include "widgets/ColorRef.h"
#include "widgets/LaidOutText.h"
#include "widgets/uKVListBox.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QtMath>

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
    // Rows are painted again every second (the ages): the texts are laid out once.
    const QStaticText& text = LaidOutText(option.font, cell.text);
    if (cell.align == QLatin1Char('R')) {
        // Ends 7 pixels before the column's right end.
        const int right = r.left() + r.width() - 7;
        painter->drawStaticText(right - qCeil(text.size().width()), r.top(), text);
    } else {
        painter->drawStaticText(r.left() + 2, r.top(), text);
    }
    painter->restore();
}

QSize TKVListRowPainter::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Rows have the list's fixed height; the owner is never asked for a size.
    return QSize(m_owner->SectionWidth(0), m_owner->ItemHeight());
}
