#pragma once
// The report views' table model: it knows only how many rows there are and
// which column id each list column shows. It holds no texts; the view's
// delegate paints every cell from the clip document. UI thread only.

#include <QAbstractTableModel>
#include <vector>

#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "platform/com/ComPtr.h"

class ClipReportModel final : public QAbstractTableModel {
 public:
  explicit ClipReportModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void SetColumnTable(IYolColumnTable* table) { table_ = platform::ComPtr<IYolColumnTable>(table); }
  void SetRowCount(int rows);
  // The list column ids by list-column index.
  const std::vector<INT>& ColumnIds() const { return columnIds_; }
  INT ColumnId(int listColumn) const;
  // The first list column that shows id, -1 when none does.
  int ListColumnOf(INT id) const;
  void SetColumns(std::vector<INT> ids);
  // Appends a list column for id.
  void AppendColumn(INT id);
  void RemoveColumn(int listColumn);

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(columnIds_.size());
  }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  platform::ComPtr<IYolColumnTable> table_;
  std::vector<INT> columnIds_;
  int rows_ = 0;
};
