// The details view's columns: the table with its file, the header's order
// and widths, the column chooser, header clicks that sort and the sort arrow.

#include <QHeaderView>
#include <QMenu>

#include "JovFilePlayer/resources/PlayerStrings.h"
#include "JovFilePlayer/stilllist/CStillListCtrl.h"
#include "JovFilePlayer/stilllist/StillListColumns.h"
#include "platform/text/Path.h"

namespace {

constexpr UINT kRestoreColumnsString = 362;
constexpr const char kColumnFileName[] = "MarkListColumn.xml";

}  // namespace

// Empty without a product or a data folder; BuildColumns and SaveColumns take that as having no
// file to read or write.
std::wstring CStillListCtrl::ColumnFilePath() const {
  const wchar_t* folder = product_ ? product_->GetDataFolder() : nullptr;
  if (!folder || !*folder) return {};
  return platform::WideFromPath(platform::PathFromWide(folder) / kColumnFileName);
}

// The defaults have to be in the table before the file is read into it. columnsBuilt_ is set last,
// and until then SaveColumns writes nothing, so a stored layout cannot be overwritten by a list
// that never showed its columns.
void CStillListCtrl::BuildColumns() {
  table_ = DefaultStillListColumns(product_.Get());
  std::vector<INT> visibleIds;
  std::vector<INT> order;
  // A file that cannot be read leaves the defaults.
  if (const std::wstring path = ColumnFilePath(); !path.empty())
    LoadColumnSettings(log_.Get(), path, table_, visibleIds, order);
  ShowColumns(order);
  columnsBuilt_ = true;
}

void CStillListCtrl::ShowColumns(const std::vector<INT>& order) {
  std::vector<LIST_COLUMN_INFO> shown;
  for (const LIST_COLUMN_INFO& column : table_)
    if (column.visible) shown.push_back(column);
  detailsModel_->SetColumns(shown);
  QHeaderView* header = details_->horizontalHeader();
  for (size_t item = 0; item < shown.size(); ++item) header->resizeSection(static_cast<int>(item), shown[item].width);
  // The order maps display positions to header items; one that does not
  // cover the items leaves table order.
  if (order.size() == shown.size()) {
    // moveSection takes visual positions, so each item's present place is looked up anew. With
    // order {2, 0, 1}, item 2 moves from position 2 to 0, which already leaves 0 and 1 at
    // positions 1 and 2. Filling from the left does not disturb places already settled.
    for (size_t position = 0; position < order.size(); ++position)
      header->moveSection(header->visualIndex(order[position]), static_cast<int>(position));
  }
  UpdateSortArrows();
}

void CStillListCtrl::SaveColumns() {
  const std::wstring path = ColumnFilePath();
  if (!columnsBuilt_ || path.empty() || details_->horizontalHeader()->count() == 0) return;
  std::vector<INT> visibleIds;
  for (const LIST_COLUMN_INFO& item : detailsModel_->HeaderItems()) visibleIds.push_back(item.id);
  std::vector<INT> displayOrder;
  const QHeaderView* header = details_->horizontalHeader();
  // Collects the header item at each display position, the same form ShowColumns takes as its
  // order.
  for (int position = 0; position < header->count(); ++position) displayOrder.push_back(header->logicalIndex(position));
  // A failed save keeps the file as it was; the list has nothing to tell.
  SaveColumnSettings(log_.Get(), path, kMarkListColumnNamespace, table_, visibleIds, displayOrder);
}

// Returns true for every id in the column range, even one past the table's end, which changes
// nothing. Painting is held back meanwhile, so the steps of a change are not drawn one by one.
bool CStillListCtrl::OnColumnCommand(UINT id) {
  if (!details_ || (id != kCommandRestoreColumns && (id < kCommandColumnFirst || id > kCommandColumnLast)))
    return false;
  details_->setUpdatesEnabled(false);
  if (id == kCommandRestoreColumns)
    RestoreDefaultColumns();
  else if (const size_t position = id - kCommandColumnFirst; position < table_.size())
    ToggleColumn(position);
  details_->setUpdatesEnabled(true);
  return true;
}

void CStillListCtrl::OnSectionResized(int headerItem, int newSize) {
  // Header items number the shown columns only, while the table also holds the hidden ones, so the
  // match goes by column id and not by position.
  const INT id = detailsModel_->ColumnId(headerItem);
  for (LIST_COLUMN_INFO& column : table_)
    if (column.id == id) column.width = newSize;
}

void CStillListCtrl::ToggleColumn(size_t position) {
  LIST_COLUMN_INFO& column = table_[position];
  QHeaderView* header = details_->horizontalHeader();
  if (!column.visible) {
    column.visible = 1;
    // A column shown again goes last, left-aligned, at its stored width.
    LIST_COLUMN_INFO item = column;
    item.format = kStillColumnLeft;
    detailsModel_->AppendColumn(item);
    header->resizeSection(detailsModel_->columnCount() - 1, column.width);
  } else {
    const int item = detailsModel_->HeaderItemOf(column.id);
    // The width has to be read before the column leaves the model, as its section goes with it;
    // showing the column again uses this value.
    if (item >= 0) column.width = header->sectionSize(item);
    column.visible = 0;
    detailsModel_->RemoveColumn(item);
  }
  // Hiding the last column would leave no header, so the defaults come back instead. That replaces
  // table_, after which the reference column is no longer valid; hence the return at once.
  if (detailsModel_->columnCount() == 0) {
    RestoreDefaultColumns();
    return;
  }
  UpdateSortArrows();
}

void CStillListCtrl::RestoreDefaultColumns() {
  table_ = DefaultStillListColumns(product_.Get());
  // Restored columns are all left-aligned, as those the chooser shows.
  for (LIST_COLUMN_INFO& column : table_) column.format = kStillColumnLeft;
  ShowColumns({});
  QHeaderView* header = details_->horizontalHeader();
  // An empty order makes ShowColumns move nothing, so positions the user dragged are undone here,
  // item by item from the left.
  for (int item = 0; item < header->count(); ++item) header->moveSection(header->visualIndex(item), item);
}

QMenu* CStillListCtrl::OpenColumnMenu(QPoint global) {
  // The menu of the last call is kept until the next one, because popup returns while the menu is
  // still open.
  delete menu_.data();
  menu_ = new QMenu(this);
  for (size_t position = 0; position < table_.size(); ++position) {
    QAction* item = menu_->addAction(QString::fromStdWString(LoadPlayerString(table_[position].captionId)));
    item->setCheckable(true);
    item->setChecked(table_[position].visible != 0);
    // The id carries the table position, which OnColumnCommand gets back by subtracting
    // kCommandColumnFirst; the table's order must not change while the menu is open.
    const UINT id = kCommandColumnFirst + static_cast<UINT>(position);
    item->setData(id);
    connect(item, &QAction::triggered, this, [this, id] { OnCommand(id); });
  }
  menu_->addSeparator();
  QAction* restore = menu_->addAction(QString::fromStdWString(LoadPlayerString(kRestoreColumnsString)));
  restore->setData(kCommandRestoreColumns);
  connect(restore, &QAction::triggered, this, [this] { OnCommand(kCommandRestoreColumns); });
  menu_->popup(global);
  return menu_;
}

void CStillListCtrl::OnHeaderClicked(int headerItem) {
  if (!model_ || !model_->Manager()) return;
  const INT id = detailsModel_->ColumnId(headerItem);
  // A header item without a column id sorts by file name.
  model_->SortByHeader(id >= 0 ? id : kStillColumnFileName);
  // The header turns its own indicator on a click; the arrow follows the manager's sort only.
  UpdateSortArrows();
}

void CStillListCtrl::UpdateSortArrows() {
  QHeaderView* header = details_->horizontalHeader();
  if (!model_ || !model_->Manager() || header->count() == 0) {
    header->setSortIndicator(-1, Qt::AscendingOrder);
    return;
  }
  const int item = detailsModel_->HeaderItemOf(model_->SortKey());
  // When the sort column is hidden, the arrow goes to header item 0.
  header->setSortIndicator(item >= 0 ? item : 0, model_->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}
