#pragma once

#include "widgets/ListTypes.h"

#include <QAbstractTableModel>

// The model of a TKVListBox: rows are the row -> data index array, columns the header sections.
// It holds no texts; the display and accessible text of a cell are asked from the list's owner.
class TKVListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TKVListModel(TKVListBox* owner);

    void SetRows(const TIntArr& rows);
    void SetColumns(int columns);
    void SetCaption(int column, const QString& caption);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TKVListBox* m_owner;
    int m_rows = 0;
    QStringList m_captions;
};
