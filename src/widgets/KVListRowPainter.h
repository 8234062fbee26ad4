#pragma once

#include <QStyledItemDelegate>

class TKVListBox;

// Paints the cells of a TKVListBox row from what the owner draws: the cell filled with its
// background, the grid colour in its last pixel column and row, the text at the top, 2 pixels
// from the left or, aligned 'R', ending 7 pixels before the column's right end.
class TKVListRowPainter : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TKVListRowPainter(TKVListBox* owner);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TKVListBox* m_owner;
};
