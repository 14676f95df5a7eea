// The report view's columns: the list built from the defaults and the
// column file, the header's display order, the column menu, header clicks
// that ask for a sort, the sort mark and auto-size.

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <algorithm>
#include <filesystem>

#include "YolFileBrowser/views/report/CClipReportView.h"
#include "YolFileBrowser/views/report/ReportCellGeometry.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"

namespace {

constexpr const wchar_t* kRestoreCaption = L"Restore to factory settings";

}  // namespace

void CClipReportView::InitColumns() {
  // Returns without effect until both the product and the column table are there, so an early call
  // can be repeated later.
  if (columnsReady_ || !product_ || !columnTable_) return;
  model_->SetColumnTable(columnTable_.Get());
  const wchar_t* folder = product_->GetDataFolder();
  columnFilePath_ = platform::WideFromPath(platform::PathFromWide(folder ? folder : L"") /
                                           platform::PathFromWide(GetColumnFileName()));
  // The defaults come first because the column file is then read over this list.
  columns_ = BuildDefaultColumnList(*product_, *columnTable_);
  std::vector<INT> shownIds;
  std::vector<INT> order;
  LoadReportColumnSetting(log_.Get(), columnFilePath_, columns_, shownIds, order);
  model_->SetColumns({});
  for (const REPORT_COLUMN_STATE& column : columns_)
    if (column.shown != 0) InsertListColumn(column);
  QHeaderView* header = horizontalHeader();
  // The order names the list column for each position. For 1, 2, 0 the header goes from 0, 1, 2 to
  // 1, 0, 2 and then to 1, 2, 0. Each move shifts other sections, so visualIndex is asked again
  // every time.
  const std::vector<INT> complete = CompleteDisplayOrder(order, static_cast<INT>(model_->ColumnIds().size()));
  for (size_t position = 0; position < complete.size(); ++position)
    header->moveSection(header->visualIndex(complete[position]), static_cast<int>(position));
  columnsReady_ = true;
}

// The column is appended, so its list position is the last one. It must not be shown already.
void CClipReportView::InsertListColumn(const REPORT_COLUMN_STATE& column) {
  model_->AppendColumn(column.columnId);
  const int listColumn = static_cast<int>(model_->ColumnIds().size()) - 1;
  QHeaderView* header = horizontalHeader();
  header->resizeSection(listColumn, column.width);
  // The factory widths were made for a narrower font: a column at its
  // factory width grows until its caption and sort mark fit. A width the
  // user chose stays as it is.
  const ReportColumnDefault* factory = FindReportColumnDefault(column.columnId);
  // With a factory width of 60 and a size hint of 75 the column becomes 75, while a stored width
  // of 50 stays 50. The new width is recorded, so it is what gets saved.
  if (!factory || column.width != factory->width || header->sectionSizeHint(listColumn) <= column.width) return;
  header->resizeSection(listColumn, header->sectionSizeHint(listColumn));
  for (REPORT_COLUMN_STATE& entry : columns_)
    if (entry.columnId == column.columnId) entry.width = header->sectionSize(listColumn);
}

void CClipReportView::SaveColumns() {
  // The flag is set at the end of InitColumns, so a view that never read its columns does not
  // write a layout.
  if (!columnsReady_) return;
  // A file that cannot be written is logged; the view keeps its columns.
  (void)SaveReportColumnSetting(log_.Get(), columnFilePath_, columns_, model_->ColumnIds(), DisplayOrder());
}

std::vector<INT> CClipReportView::DisplayOrder() const {
  std::vector<INT> order;
  const QHeaderView* header = horizontalHeader();
  for (int position = 0; position < header->count(); ++position) order.push_back(header->logicalIndex(position));
  return order;
}

SortMark CClipReportView::MarkOf(int listColumn) const {
  // The mark is held by column id. While the marked column is hidden it has no list position, so
  // no header shows the mark.
  if (markColumnId_ < 0 || model_->ListColumnOf(markColumnId_) != listColumn) return SortMark::None;
  return markDescending_ ? SortMark::Descending : SortMark::Ascending;
}

// Nothing is sorted here. The mark changes only when the main frame's answer reaches
// ApplySortMode; a column without a sort mode posts nothing.
void CClipReportView::OnHeaderClick(int listColumn) {
  const INT id = model_->ColumnId(listColumn);
  const std::optional<ClipSortMode> mode = HeaderClickSortMode(id, MarkOf(listColumn));
  // The header flips its own indicator on a click; the mark follows the document's sort only.
  RestoreSortIndicator();
  if (mode) PostToMainFrame(WM_CLIP_SORT_REQUEST, static_cast<WPARAM>(*mode));
}

void CClipReportView::ShowSortMark(ClipSortMode mode) {
  const std::optional<INT> column = ColumnOfSortMode(mode);
  markColumnId_ = column.value_or(-1);
  // The lowest bit of the mode is the direction: odd modes are descending, even ones ascending.
  markDescending_ = (mode & 1) != 0;
  RestoreSortIndicator();
}

void CClipReportView::RestoreSortIndicator() {
  // The list position is looked up each time because it moves with the columns: when list column 2
  // is removed, a mark on 4 belongs on 3.
  const int listColumn = markColumnId_ < 0 ? -1 : model_->ListColumnOf(markColumnId_);
  horizontalHeader()->setSortIndicator(listColumn, markDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CClipReportView::AutoSizeColumn(int listColumn) {
  const INT id = model_->ColumnId(listColumn);
  if (id < 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int rowHeight = verticalHeader()->defaultSectionSize();
  int widest = 0;
  // These three columns are painted as pictures and have no text to measure, so widest stays 0 and
  // AutoSizeWidth works from the id and the row height.
  if (doc_ && id != kColumnColorLabel && id != kColumnFavoriteLabel && id != kColumnThumbnail) {
    // The settings are read once for the whole list, not once per clip.
    const ClipFieldOptions options = FieldOptions();
    const QFontMetrics metrics = fontMetrics();
    for (const auto& clip : *doc_->clips)
      widest =
          std::max(widest, metrics.horizontalAdvance(QString::fromStdWString(FormatClipField(options, id, *clip))));
  }
  const int width = AutoSizeWidth(id, rowHeight, widest, listColumn == 0, scaleX_);
  horizontalHeader()->resizeSection(listColumn, std::min(width, 0xFFFF));
  // The width is read back from the header, which has the last word on a section's size.
  for (REPORT_COLUMN_STATE& entry : columns_)
    if (entry.columnId == id) entry.width = horizontalHeader()->sectionSize(listColumn);
  QApplication::restoreOverrideCursor();
}

// Needs a document. Without settings only today's date is filled in, and nothing is masked.
ClipFieldOptions CClipReportView::FieldOptions() const {
  ClipFieldOptions options;
  options.today = doc_->today;
  if (!settings_) return options;
  // Only the mask columns' bits are ever asked for.
  if (settings_->GetUseMedicalInfoMask())
    for (INT column = 0; column < 64; ++column)
      if (settings_->GetMedicalInfoMask(column)) options.maskedColumns |= std::uint64_t{1} << column;
  IJovPlayerSetting* player = settings_->GetPlayerSetting();
  options.ageAtRecordDate = player && player->GetIsAgeAtRecordDate() != 0;
  return options;
}

std::vector<CClipReportView::ColumnMenuItem> CClipReportView::ColumnMenuItems() const {
  std::vector<ColumnMenuItem> items;
  for (size_t position = 0; position < columns_.size(); ++position) {
    std::wstring caption;
    // A caption that cannot be made stays empty.
    if (columnTable_) (void)columnTable_->GetCaption(columns_[position].columnId, &caption);
    // The command counts positions in columns_, hidden columns included, not list columns: the
    // third entry is 8002 whether it is shown or not.
    items.push_back({kCmdColumnFirst + static_cast<UINT>(position), caption, columns_[position].shown != 0});
  }
  return items;
}

void CClipReportView::ShowColumnMenu(QPoint global) {
  QMenu menu(this);
  for (const ColumnMenuItem& item : ColumnMenuItems()) {
    QAction* action = menu.addAction(QString::fromStdWString(item.caption));
    action->setData(item.command);
    action->setCheckable(true);
    action->setChecked(item.checked);
  }
  menu.addSeparator();
  menu.addAction(QString::fromWCharArray(kRestoreCaption))->setData(kCmdRestoreColumns);
  // exec returns null when the menu is closed without a choice.
  if (QAction* chosen = menu.exec(global)) RunColumnCommand(chosen->data().toUInt());
}

bool CClipReportView::RunColumnCommand(UINT id) {
  if (id == kCmdRestoreColumns) {
    RestoreDefaultColumns();
    return true;
  }
  // False lets OnMessage offer the id to RunCommand. Ids 8000 to 8100 count as taken even when no
  // column stands at that position.
  if (id < kCmdColumnFirst || id > kCmdColumnLast) return false;
  // A command for a position past the list (a stale menu) changes nothing.
  const size_t position = id - kCmdColumnFirst;
  if (position < columns_.size()) ToggleColumn(position);
  return true;
}

void CClipReportView::ToggleColumn(size_t position) {
  REPORT_COLUMN_STATE& entry = columns_[position];
  entry.shown = entry.shown != 0 ? 0 : 1;
  if (entry.shown != 0) {
    InsertListColumn(entry);
  } else if (const int listColumn = model_->ListColumnOf(entry.columnId); listColumn != -1) {
    // The width must be read before the column is removed, so that showing it again brings it back
    // as wide as it was. It returns as the last list column, not at its old list position.
    entry.width = horizontalHeader()->sectionSize(listColumn);
    model_->RemoveColumn(listColumn);
  }
  RestoreSortIndicator();
}

void CClipReportView::RestoreDefaultColumns() {
  // The model is emptied first, as InsertListColumn only appends and would list the columns twice.
  model_->SetColumns({});
  if (!product_ || !columnTable_) return;
  columns_ = BuildDefaultColumnList(*product_, *columnTable_);
  for (const REPORT_COLUMN_STATE& column : columns_)
    if (column.shown != 0) InsertListColumn(column);
  QHeaderView* header = horizontalHeader();
  // Puts each list column at the display position of the same number, which undoes the user's
  // moves. The column file keeps the old layout until the view is destroyed.
  for (int listColumn = 0; listColumn < header->count(); ++listColumn)
    header->moveSection(header->visualIndex(listColumn), listColumn);
  RestoreSortIndicator();
}
