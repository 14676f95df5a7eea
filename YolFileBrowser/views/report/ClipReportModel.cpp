/*
 * Keeps a row count and an ordered list of column ids, and announces changes to them through Qt's
 * begin and end calls so that attached views stay in step. List positions shift when a column is
 * removed while ids stay the same; ColumnId and ListColumnOf convert between the two. Captions are
 * fetched by id from the column table when a header asks for them.
 */
#include "YolFileBrowser/views/report/ClipReportModel.h"

#include <algorithm>

void ClipReportModel::SetRowCount(int rows) {
  rows = std::max(rows, 0);
  // An unchanged count skips the reset, which would make attached views drop their selection and
  // current index.
  if (rows == rows_) return;
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

INT ClipReportModel::ColumnId(int listColumn) const {
  if (listColumn < 0 || listColumn >= static_cast<int>(columnIds_.size())) return -1;
  return columnIds_[static_cast<size_t>(listColumn)];
}

int ClipReportModel::ListColumnOf(INT id) const {
  const auto found = std::find(columnIds_.begin(), columnIds_.end(), id);
  return found == columnIds_.end() ? -1 : static_cast<int>(found - columnIds_.begin());
}

void ClipReportModel::SetColumns(std::vector<INT> ids) {
  beginResetModel();
  columnIds_ = std::move(ids);
  endResetModel();
}

void ClipReportModel::AppendColumn(INT id) {
  const int at = static_cast<int>(columnIds_.size());
  beginInsertColumns({}, at, at);
  columnIds_.push_back(id);
  endInsertColumns();
}

void ClipReportModel::RemoveColumn(int listColumn) {
  if (listColumn < 0 || listColumn >= static_cast<int>(columnIds_.size())) return;
  // Must come before the erase: Qt adjusts its persistent indexes by the range announced here,
  // whose last position is inclusive.
  beginRemoveColumns({}, listColumn, listColumn);
  columnIds_.erase(columnIds_.begin() + listColumn);
  endRemoveColumns();
}

QVariant ClipReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  const INT id = ColumnId(section);
  if (id < 0) return {};
  // The id is available even without a column table; only the caption needs one.
  if (role == Qt::UserRole) return id;
  if (role != Qt::DisplayRole || !table_) return {};
  std::wstring caption;
  if (FAILED(table_->GetCaption(id, &caption))) return {};
  return QString::fromStdWString(caption);
}

Qt::ItemFlags ClipReportModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}
