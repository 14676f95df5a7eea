/*
 * Holds the header items and wraps each change in the begin and end calls by which Qt's views
 * follow a model. Appending and removing announce a single column, so the header can keep its
 * other sections, while SetColumns resets everything. Lookups run both ways between header item
 * and column id, with -1 for no match.
 */
#include "JovFilePlayer/lists/columns/ListColumnsModel.h"

void ListColumnsModel::SetColumns(std::vector<LIST_COLUMN_INFO> headerItems) {
  beginResetModel();
  headerItems_ = std::move(headerItems);
  endResetModel();
}

void ListColumnsModel::AppendColumn(const LIST_COLUMN_INFO& column) {
  // The new index is the size before the push; the begin call has to announce it while the old
  // count still holds.
  const int at = static_cast<int>(headerItems_.size());
  beginInsertColumns({}, at, at);
  headerItems_.push_back(column);
  endInsertColumns();
}

void ListColumnsModel::RemoveColumn(int headerItem) {
  // Accepts the -1 that HeaderItemOf returns for a hidden column, so callers need not check.
  if (headerItem < 0 || static_cast<size_t>(headerItem) >= headerItems_.size()) return;
  beginRemoveColumns({}, headerItem, headerItem);
  headerItems_.erase(headerItems_.begin() + headerItem);
  endRemoveColumns();
}

INT ListColumnsModel::ColumnId(int headerItem) const {
  if (headerItem < 0 || static_cast<size_t>(headerItem) >= headerItems_.size()) return -1;
  return headerItems_[static_cast<size_t>(headerItem)].id;
}

int ListColumnsModel::HeaderItemOf(INT columnId) const {
  for (size_t i = 0; i < headerItems_.size(); ++i)
    if (headerItems_[i].id == columnId) return static_cast<int>(i);
  return -1;
}

int ListColumnsModel::columnCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children.
  return parent.isValid() ? 0 : static_cast<int>(headerItems_.size());
}
