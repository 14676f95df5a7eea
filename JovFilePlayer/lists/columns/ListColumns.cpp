/*
 * Keeps a list's column table, its header and its column file in step. BuildColumns comes first:
 * it stores the pointers the other methods use, loads the file over the defaults and shows the
 * result. After that, chooser commands arrive through OnCommand and width changes through
 * OnSectionResized, both updating table_, which Save writes out together with the header's current
 * order. The table covers hidden columns too, while the model and header number just the visible
 * ones, so the two are matched by column id.
 */
#include "JovFilePlayer/lists/columns/ListColumns.h"

#include <QHeaderView>
#include <QMenu>

#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "platform/text/Path.h"

namespace {

constexpr UINT kRestoreColumnsString = 362;

}  // namespace

// headerChanged is called without a check for an empty function, so it must be callable.
ListColumns::ListColumns(Kind kind, std::function<void()> headerChanged)
    : kind_(kind), headerChanged_(std::move(headerChanged)) {}

void ListColumns::BuildColumns(IJovLogWriter* log, IJovProductPlayerSetting* product, ListColumnsModel& model,
                               QHeaderView& header) {
  log_ = log;
  product_ = product;
  model_ = &model;
  header_ = &header;
  // The stored members are set before this point because FilePath and Show read them.
  table_ = kind_.defaults(product_);
  std::vector<INT> visibleIds;
  std::vector<INT> order;
  if (const std::wstring path = FilePath(); !path.empty())
    (void)LoadColumnSettings(log_, path, table_, visibleIds, order);  // a file that cannot be read keeps the table
  Show(order);
}

std::wstring ListColumns::FilePath() const {
  const wchar_t* folder = product_ ? product_->GetDataFolder() : nullptr;
  if (!folder || !*folder) return {};
  return platform::WideFromPath(platform::PathFromWide(folder) / kind_.fileName);
}

// Sizes come from the copy in shown, so resize signals that write widths back into table_ cannot
// disturb the loop.
void ListColumns::Show(const std::vector<INT>& order) {
  std::vector<LIST_COLUMN_INFO> shown;
  for (const LIST_COLUMN_INFO& column : table_)
    if (column.visible) shown.push_back(column);
  model_->SetColumns(shown);
  for (size_t item = 0; item < shown.size(); ++item) header_->resizeSection(static_cast<int>(item), shown[item].width);
  // The order maps display positions to header items; one that does not
  // cover the items leaves table order.
  if (order.size() == shown.size()) {
    // Each pass settles one position from the left. For order {1, 2, 0}, item 1 goes to position
    // 0, item 2 to position 1, and item 0 is then already at position 2.
    for (size_t position = 0; position < order.size(); ++position)
      header_->moveSection(header_->visualIndex(order[position]), static_cast<int>(position));
  }
  headerChanged_();
}

void ListColumns::Save() const {
  if (!model_ || header_->count() == 0) return;
  const std::wstring path = FilePath();
  if (path.empty()) return;
  // Ids go in header item order and displayOrder holds indexes into them: items with ids {5, 7}
  // and the second dragged to the front give {5, 7} and {1, 0}.
  std::vector<INT> visibleIds;
  for (const LIST_COLUMN_INFO& item : model_->HeaderItems()) visibleIds.push_back(item.id);
  std::vector<INT> displayOrder;
  for (int position = 0; position < header_->count(); ++position)
    displayOrder.push_back(header_->logicalIndex(position));
  // A failed save keeps the file as it was; the list has nothing to tell.
  (void)SaveColumnSettings(log_, path, kind_.namespaceUri, table_, visibleIds, displayOrder);
}

bool ListColumns::IsCommand(UINT id) {
  return id == kCommandRestoreColumns || (id >= kCommandColumnFirst && id <= kCommandColumnLast);
}

void ListColumns::OnCommand(UINT id) {
  if (!model_) return;
  // The restore id is tested first. For the others the unsigned subtraction does the range check:
  // 8003 gives position 3, while an id below 8000 wraps to a huge number and fails the comparison.
  if (id == kCommandRestoreColumns)
    RestoreDefaults();
  else if (const size_t position = id - kCommandColumnFirst; position < table_.size())
    Toggle(position);
}

void ListColumns::OnSectionResized(int headerItem, int newSize) {
  if (!model_) return;
  // An item that is not there yields -1, which matches no column as long as no column uses that
  // id.
  const INT id = model_->ColumnId(headerItem);
  for (LIST_COLUMN_INFO& column : table_)
    if (column.id == id) column.width = newSize;
}

void ListColumns::Toggle(size_t position) {
  LIST_COLUMN_INFO& column = table_[position];
  if (!column.visible) {
    column.visible = 1;
    // A column shown again goes last, at its stored width.
    LIST_COLUMN_INFO item = column;
    // The chooser's alignment goes into the copy given to the model; the table row keeps its own.
    if (kind_.chooserFormat) item.format = *kind_.chooserFormat;
    model_->AppendColumn(item);
    header_->resizeSection(model_->columnCount() - 1, column.width);
  } else {
    // Read the width while the section still exists. If the column has no header item, -1 skips
    // this and RemoveColumn ignores it too.
    const int item = model_->HeaderItemOf(column.id);
    if (item >= 0) column.width = header_->sectionSize(item);
    column.visible = 0;
    model_->RemoveColumn(item);
  }
  // The header may not stay empty, so hiding the last column restores the defaults. That replaces
  // table_ and invalidates column, and Show has already told the list, hence the return.
  if (model_->columnCount() == 0) {
    RestoreDefaults();
    return;
  }
  headerChanged_();
}

void ListColumns::RestoreDefaults() {
  table_ = kind_.defaults(product_);
  if (kind_.chooserFormat)
    for (LIST_COLUMN_INFO& column : table_) column.format = *kind_.chooserFormat;
  Show({});
  // Show({}) leaves the header's order as it is; this puts item 0 at position 0, item 1 at
  // position 1 and so on. The file is not touched until Save.
  for (int item = 0; item < header_->count(); ++item) header_->moveSection(header_->visualIndex(item), item);
}

// Each connection holds its own copy of command and ends with the menu, so the caller's function
// object need not outlive this call.
void ListColumns::AddChooserItems(QMenu& menu, const std::function<void(UINT)>& command) const {
  for (size_t position = 0; position < table_.size(); ++position) {
    QAction* item = menu.addAction(QString::fromStdWString(LoadPlayerString(table_[position].captionId)));
    item->setCheckable(true);
    item->setChecked(table_[position].visible != 0);
    const UINT id = kCommandColumnFirst + static_cast<UINT>(position);
    item->setData(id);
    QObject::connect(item, &QAction::triggered, &menu, [command, id] { command(id); });
  }
  menu.addSeparator();
  QAction* restore = menu.addAction(QString::fromStdWString(LoadPlayerString(kRestoreColumnsString)));
  restore->setData(kCommandRestoreColumns);
  QObject::connect(restore, &QAction::triggered, &menu, [command] { command(kCommandRestoreColumns); });
}
