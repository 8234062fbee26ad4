#include "widgets/KVListModel.h"

#include "widgets/uKVListBox.h"

TKVListModel::TKVListModel(TKVListBox* owner) : QAbstractTableModel(owner), m_owner(owner) {}

void TKVListModel::SetRows(const TIntArr& rows)
{
    // Only the number of rows lives here; the list keeps the array itself. Rows are added or
    // taken at the end and the rest reported as changed, so the view keeps its current row and
    // its scroll position (a reset would also reset the header's section widths).
    const int n = int(rows.size());
    if (n > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, n - 1);
        m_rows = n;
        endInsertRows();
    } else if (n < m_rows) {
        beginRemoveRows(QModelIndex(), n, m_rows - 1);
        m_rows = n;
        endRemoveRows();
    }
    if (m_rows > 0 && !m_captions.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_captions.size()) - 1));
}

void TKVListModel::SetColumns(int columns)
{
    const int n = int(m_captions.size());
    if (columns > n) {
        beginInsertColumns(QModelIndex(), n, columns - 1);
        m_captions.resize(columns);
        endInsertColumns();
    } else if (columns < n) {
        beginRemoveColumns(QModelIndex(), columns, n - 1);
        m_captions.resize(columns);
        endRemoveColumns();
    }
}

void TKVListModel::SetCaption(int column, const QString& caption)
{
    if (column < 0 || column >= m_captions.size())
        return;
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int TKVListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TKVListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant TKVListModel::data(const QModelIndex& index, int role) const
{
    // Texts for assistive technologies and item-view queries; painting asks the list directly.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const auto& cells = m_owner->RowCells(index.row());
    if (index.column() >= cells.size())
        return QString();
    return cells[index.column()].text;
}

QVariant TKVListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_captions.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_captions[section];
    return {};
}
