#pragma once
// A table model whose columns are a list's header items: the visible
// columns of its column table, in the order they were inserted. A reset
// gives the header's sections their default sizes; appending and removing
// keep the others'.
//
// Threads: the UI thread.

#include <QAbstractTableModel>
#include <vector>

#include "JovFilePlayer/lists/columns/ListColumnSettings.h"

class ListColumnsModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetColumns(std::vector<LIST_COLUMN_INFO> headerItems);
  void AppendColumn(const LIST_COLUMN_INFO& column);
  void RemoveColumn(int headerItem);
  const std::vector<LIST_COLUMN_INFO>& HeaderItems() const { return headerItems_; }
  // -1 for an item that is not there.
  INT ColumnId(int headerItem) const;
  int HeaderItemOf(INT columnId) const;

  int columnCount(const QModelIndex& parent = {}) const override;

 private:
  std::vector<LIST_COLUMN_INFO> headerItems_;
};
