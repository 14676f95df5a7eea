/*
 * Lays the still list's one-column model out as a table without keeping a copy: a cell is looked
 * up by its row and the column ID of its header item each time it is asked for. Resets and changes
 * of the source are passed on as this model's own signals, which keeps the attached view in step
 * with it.
 */
#include "JovFilePlayer/lists/still/CStillListDetailsModel.h"

#include "JovFilePlayer/lists/still/StillListColumns.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"

namespace {

Qt::Alignment AlignmentOf(INT format) {
  return (format == kStillColumnRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace

CStillListDetailsModel::CStillListDetailsModel(CStillListModel& items, QObject* parent)
    : ListColumnsModel(parent), items_(items) {
  // Passed on in two halves, so that the view hears of the reset before the source's rows change
  // and reads them again only afterwards.
  connect(&items_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
  connect(&items_, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
  connect(&items_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
    // A changed source row touches each of its cells: rows 2 to 5 with six columns become (2, 0)
    // to (5, 5). With no columns there is no last cell to name, so nothing is sent.
    if (!HeaderItems().empty()) emit dataChanged(index(first.row(), 0), index(last.row(), columnCount() - 1));
  });
}

int CStillListDetailsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : items_.rowCount();
}

QVariant CStillListDetailsModel::data(const QModelIndex& index, int role) const {
  const INT id = ColumnId(index.column());
  // Ends here for a negative ID, before the position is used to index the header items.
  if (!index.isValid() || id < 0) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdWString(items_.CellText(index.row(), id));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(AlignmentOf(HeaderItems()[static_cast<size_t>(index.column())].format));
    case Qt::CheckStateRole:
    case CStillListModel::kThumbnailRole:
    case CStillListModel::kUserMarkerRole:
      // Only the thumbnail column answers these roles, so the check state and picture are not
      // repeated in other cells.
      if (id != kStillColumnThumbnail) return {};
      return items_.data(items_.index(index.row()), role);
    default:
      return {};
  }
}

QVariant CStillListDetailsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const INT id = ColumnId(section);
  if (orientation != Qt::Horizontal || id < 0) return {};
  const LIST_COLUMN_INFO& column = HeaderItems()[static_cast<size_t>(section)];
  if (role == Qt::DisplayRole) return QString::fromStdWString(LoadPlayerString(column.captionId));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(column.format));
  return {};
}

Qt::ItemFlags CStillListDetailsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Not marked as user checkable: the view toggles the check itself on a mouse press.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}
