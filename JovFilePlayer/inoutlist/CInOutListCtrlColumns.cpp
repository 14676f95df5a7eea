// The in/out list's columns: the table with its file, the header's order
// and widths, the column chooser, header clicks that sort and the sort arrows.

#include <QHeaderView>
#include <QMenu>

#include "JovFilePlayer/inoutlist/CInOutListCtrl.h"
#include "JovFilePlayer/inoutlist/InOutListColumns.h"
#include "JovFilePlayer/resources/PlayerStrings.h"
#include "platform/text/Path.h"

namespace {

constexpr UINT kRestoreColumnsString = 362;
constexpr const char kColumnFileName[] = "InOutListColumn.xml";

}  // namespace

// An empty result means there is no product or no data folder; BuildColumns and SaveColumns then
// leave the file out.
std::wstring CInOutListCtrl::ColumnFilePath() const {
  const wchar_t* folder = product_ ? product_->GetDataFolder() : nullptr;
  if (!folder || !*folder) return {};
  return platform::WideFromPath(platform::PathFromWide(folder) / kColumnFileName);
}

void CInOutListCtrl::BuildColumns() {
  // The defaults come first because the file only adjusts the visible flags and widths of columns
  // already in the table.
  table_ = DefaultInOutListColumns(product_.Get());
  std::vector<INT> visibleIds;
  std::vector<INT> order;
  if (const std::wstring path = ColumnFilePath(); !path.empty())
    LoadColumnSettings(log_.Get(), path, table_, visibleIds, order);
  ShowColumns(order);
  // Set last, so that SaveColumns cannot write a table that has not been built.
  columnsBuilt_ = true;
}

// Rebuilds the header from the visible rows of table_. The model is filled first, since sections
// must exist before they can be sized or moved.
void CInOutListCtrl::ShowColumns(const std::vector<INT>& order) {
  std::vector<LIST_COLUMN_INFO> shown;
  for (const LIST_COLUMN_INFO& column : table_)
    if (column.visible) shown.push_back(column);
  model_->SetColumns(shown);
  QHeaderView* header = horizontalHeader();
  for (size_t item = 0; item < shown.size(); ++item) header->resizeSection(static_cast<int>(item), shown[item].width);
  // The order maps display positions to header items; one that does not
  // cover the items leaves table order.
  if (order.size() == shown.size()) {
    // Positions are filled from the left, and each move leaves those already filled alone. With
    // order {2, 0, 1}, item 2 moves to position 0, then items 0 and 1 are found at positions 1 and
    // 2 and stay there.
    for (size_t position = 0; position < order.size(); ++position)
      header->moveSection(header->visualIndex(order[position]), static_cast<int>(position));
  }
  UpdateSortArrows();
}

// The inverse view of what ShowColumns applies: if the user drags item 2 to the front of three
// columns, the result is {2, 0, 1}.
std::vector<INT> CInOutListCtrl::DisplayOrder() const {
  std::vector<INT> order;
  const QHeaderView* header = horizontalHeader();
  for (int position = 0; position < header->count(); ++position) order.push_back(header->logicalIndex(position));
  return order;
}

void CInOutListCtrl::SaveColumns() {
  const std::wstring path = ColumnFilePath();
  // An empty header would record that no column is visible, so nothing is written then.
  if (!columnsBuilt_ || path.empty() || horizontalHeader()->count() == 0) return;
  std::vector<INT> visibleIds;
  for (const LIST_COLUMN_INFO& item : model_->HeaderItems()) visibleIds.push_back(item.id);
  // A failed save keeps the file as it was; the list has nothing to tell.
  SaveColumnSettings(log_.Get(), path, kInOutListColumnNamespace, table_, visibleIds, DisplayOrder());
}

// Keeps table_ in step with the header, so a width survives hiding the column and reaches the
// file. Header items are numbered among the visible columns, hence the search by id instead of by
// index.
void CInOutListCtrl::OnSectionResized(int headerItem, int newSize) {
  const INT id = model_->ColumnId(headerItem);
  for (LIST_COLUMN_INFO& column : table_)
    if (column.id == id) column.width = newSize;
}

// The position indexes table_, hidden columns included, and must be in range.
void CInOutListCtrl::ToggleColumn(size_t position) {
  LIST_COLUMN_INFO& column = table_[position];
  if (!column.visible) {
    column.visible = 1;
    model_->AppendColumn(column);
    horizontalHeader()->resizeSection(model_->columnCount() - 1, column.width);
  } else {
    const int item = model_->HeaderItemOf(column.id);
    // The width is read before the column is removed, because its section is gone afterwards.
    if (item >= 0) column.width = horizontalHeader()->sectionSize(item);
    column.visible = 0;
    model_->RemoveColumn(item);
  }
  // Hiding the last visible column brings the defaults back, as an empty header would leave
  // nothing to click. The return matters: table_ has been replaced, so the reference column is no
  // longer valid, and ShowColumns has already updated the arrows.
  if (model_->columnCount() == 0) {
    RestoreDefaultColumns();
    return;
  }
  UpdateSortArrows();
}

void CInOutListCtrl::RestoreDefaultColumns() {
  table_ = DefaultInOutListColumns(product_.Get());
  ShowColumns({});
  QHeaderView* header = horizontalHeader();
  // An empty order makes ShowColumns move nothing, so each item is put back at its own position
  // here, undoing earlier drags.
  for (int item = 0; item < header->count(); ++item) header->moveSection(header->visualIndex(item), item);
}

// Replaces any menu from an earlier call. popup returns at once, so the menu has to outlive this
// method; the list owns it and the returned pointer holds until the next call.
QMenu* CInOutListCtrl::OpenColumnMenu(QPoint global) {
  delete menu_.data();
  menu_ = new QMenu(this);
  for (size_t position = 0; position < table_.size(); ++position) {
    QAction* item = menu_->addAction(QString::fromStdWString(LoadPlayerString(table_[position].captionId)));
    item->setCheckable(true);
    item->setChecked(table_[position].visible != 0);
    // The id encodes the table position, so hiding or moving columns does not change which column
    // an item stands for.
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

void CInOutListCtrl::OnHeaderClicked(int headerItem) {
  const INT id = model_->ColumnId(headerItem);
  // The header turns its own indicator on a click; the arrows follow the model's sort only.
  UpdateSortArrows();
  // A click that hits no known column gives -1 and leaves the sort alone.
  if (id >= 0) SetSort(id, true);
}

void CInOutListCtrl::UpdateSortArrows() {
  QHeaderView* header = horizontalHeader();
  // Section -1 shows no arrow: the rows are in the user's own order, or there is no manager and so
  // nothing to sort.
  if (model_->KeepsUserOrder() || !model_->Manager()) {
    header->setSortIndicator(-1, Qt::AscendingOrder);
    return;
  }
  const INT key = model_->SortKey();
  const int item = key >= 0 && key <= 4 ? key : 0;
  header->setSortIndicator(item < header->count() ? item : -1,
                           model_->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}
