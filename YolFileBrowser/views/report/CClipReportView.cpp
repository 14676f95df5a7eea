/*
 * Keeps a table of the shared document's clips in step with that document: row count, selection,
 * sort order and cached pictures. Changes to the list come in through RefreshClips, SetClipDoc and
 * ApplySortMode, and the selection is carried across as saved state because it holds clip indexes,
 * which a new order makes stale. User input goes the other way, into the document's selection or
 * out as posted messages. Rows and clips are translated through the virtual MapRow and RowOfClip,
 * so the same code also serves a list with group header rows.
 */
#include "YolFileBrowser/views/report/CClipReportView.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <ctime>

#include "YolFileBrowser/dialogs/CReportThumbnail.h"
#include "YolFileBrowser/views/ClipViewMessages.h"
#include "YolFileBrowser/views/report/ClipReportDelegate.h"
#include "YolFileBrowser/views/report/ReportCellArt.h"
#include "YolFileBrowser/views/report/ReportCellGeometry.h"
#include "platform/ui/MessageBridge.h"

namespace {

// OnMessage receives this one, with the new mode in wParam. The other four are posted from here:
// the activity message to the main frame, the copy, folder and player messages to the parent
// widget.
constexpr UINT WM_CLIP_SORT_CHANGED = 0xA00A;
constexpr UINT WM_CLIP_COPY = 0xA00F;
constexpr UINT WM_CLIP_OPEN_FOLDER = 0xA011;
constexpr UINT WM_USER_ACTIVITY = 0xA022;
constexpr UINT WM_CLIP_OPEN_PLAYER = 0xA028;

SYSTEMTIME LocalNow() {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  return platform::ToSystemTime(local, 0);
}

}  // namespace

CClipReportView::CClipReportView(QWidget* parent)
    : QTableView(parent),
      now(&LocalNow),
      starStrip_(ReportStarStrip()),
      newBadge_(ReportNewBadge()),
      analysisBadge_(ReportAnalysisBadge()) {
  model_ = new ClipReportModel(this);
  setModel(model_);
  setItemDelegate(new ClipReportDelegate([this](QPainter& painter, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) { PaintCell(painter, option, index); },
                                         this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The row height follows the font: a font 16 pixels high gives rows of 24. AutoSizeColumn reads
  // this value back.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  // The area below the last row.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, QColor::fromRgb(kReportBackground));
  setPalette(colours);

  QHeaderView* header = horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  QObject::connect(header, &QHeaderView::sectionClicked, this, [this](int column) { OnHeaderClick(column); });
  QObject::connect(header, &QHeaderView::sectionHandleDoubleClicked, this,
                   [this](int column) { AutoSizeColumn(column); });
  // Widths are stored by column id, since a list position shifts when a column before it is
  // removed. This also runs for widths set by code, not only for drags by the user.
  QObject::connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    const INT id = model_->ColumnId(column);
    for (REPORT_COLUMN_STATE& entry : columns_)
      if (entry.columnId == id) entry.width = width;
  });
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(header, &QWidget::customContextMenuRequested, this,
                   [this, header](QPoint point) { ShowColumnMenu(header->mapToGlobal(point)); });
  // This has to come after setModel, which gives the view a new selection model.
  QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { OnListSelectionChanged(); });
}

// SaveColumns reads the header and the model. Both are children of the view and still exist here,
// because the base class destructor deletes them later.
CClipReportView::~CClipReportView() {
  delete popup_;
  SaveColumns();
  StopThreads();
}

HWND CClipReportView::GetWnd() { return platform::ui::HandleOf(this); }

void CClipReportView::PostToMainFrame(UINT message, WPARAM wParam) {
  platform::ui::PostMessage(mainFrame_, message, wParam, 0);
}

void CClipReportView::StopThreads() {
  StopCheckThumbnailThread();
  StopAnalysisPluginThread();
}

void CClipReportView::StartThreads() {
  StartCheckThumbnailThread();
  StartAnalysisPluginThread();
}

HRESULT CClipReportView::SetItemCount() {
  model_->SetRowCount(doc_ ? static_cast<int>(doc_->clips->size()) : 0);
  return S_OK;
}

void CClipReportView::SortClips(ClipSortMode mode) { doc_->Sort(mode); }

// Here rows and clips are the same numbers: with 5 clips, rows 0 to 4 map to themselves and -1 or
// 5 gives none.
std::optional<ReportRow> CClipReportView::MapRow(int row) const {
  if (!doc_ || row < 0 || row >= static_cast<int>(doc_->clips->size())) return std::nullopt;
  return ReportRow{false, row};
}

void CClipReportView::RefreshClips() {
  setFocus();
  StopThreads();
  StartThreads();
  cache_.Clear();
  if (!doc_) return;
  const CClipDoc::SavedSelection saved = doc_->SaveSelection();
  ShowSortMark(settings_ ? settings_->GetSortType() : doc_->sortMode);
  doc_->calendarGrouping = CClipDoc::kNoGrouping;
  doc_->Sort(doc_->sortMode);
  // The list is sorted for this view: its rows can be counted.
  (void)SetItemCount();
  // The rows must exist before the selection is applied, because ApplySelectionToList builds model
  // indexes for them.
  doc_->RestoreSelection(saved);
  ApplySelectionToList();
  viewport()->update();
}

// Needs a document. The threads stop before the list is replaced and start again once the row
// count matches the new one. The view carries the selection over only when it does not scroll to
// the top.
void CClipReportView::SetClipDoc(std::shared_ptr<ClipList> clips, BOOL scrollToTop) {
  StopThreads();
  if (scrollToTop) {
    doc_->SetClipList(std::move(clips));
  } else {
    const CClipDoc::SavedSelection saved = doc_->SaveSelection();
    doc_->SetClipList(std::move(clips));
    doc_->RestoreSelection(saved);
  }
  // A calendar whose groups are not built yet shows no rows until its refresh.
  (void)SetItemCount();
  if (scrollToTop) verticalScrollBar()->setValue(0);
  StartThreads();
  ApplySelectionToList();
  cache_.Clear();
  viewport()->update();
}

// The clip is matched by pointer, and one that is not in the list gives E_FAIL. The cache is keyed
// by clip index, so only this clip's picture is dropped.
HRESULT CClipReportView::UpdateClipStatus(IYolClipInfo* clip) {
  if (!doc_) return E_FAIL;
  const auto found = std::find_if(doc_->clips->begin(), doc_->clips->end(),
                                  [clip](const auto& listed) { return listed.Get() == clip; });
  if (found == doc_->clips->end()) return E_FAIL;
  cache_.Remove(static_cast<int>(found - doc_->clips->begin()));
  viewport()->update();
  return S_OK;
}

// Empties the table only; the document keeps its clips.
void CClipReportView::ResetClipItems() { model_->SetRowCount(0); }

void CClipReportView::ApplySortMode(ClipSortMode mode) {
  if (!doc_) return;
  const CClipDoc::SavedSelection saved = doc_->SaveSelection();
  StopThreads();
  SortClips(mode);
  // Cached pictures are keyed by position, so after a sort they would appear beside the wrong
  // clips.
  cache_.Clear();
  doc_->RestoreSelection(saved);
  ApplySelectionToList();
  ShowSortMark(mode);
  viewport()->update();
  // ApplySelectionToList suppresses the view's own notification, so the main frame has to be told
  // here.
  PostToMainFrame(WM_CLIP_SELECTION_CHANGED);
  StartThreads();
}

LRESULT CClipReportView::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_CLIP_SORT_CHANGED:
      ApplySortMode(static_cast<ClipSortMode>(wParam));
      return 0;
    case WM_CLIP_ITEM_UPDATED: {
      const int row = RowOfClip(static_cast<INT>(wParam));
      // Only the vertical extent decides on a repaint, as column 0 may be scrolled out sideways.
      // In a viewport 600 high, a row whose top is at 610 causes none.
      const QRect rect = visualRect(model_->index(row, 0));
      if (rect.isValid() && rect.bottom() >= 0 && rect.top() < viewport()->height()) viewport()->update();
      return 0;
    }
    case WM_COMMAND: {
      const UINT id = static_cast<UINT>(wParam);
      if (RunColumnCommand(id)) return 0;
      // A result of 1 tells the sender that neither the column commands nor RunCommand took the
      // id.
      if (!RunCommand(id)) return 1;
      if (id == kCmdSelectAll) ApplySelectionToList();
      return 0;
    }
    default:
      return 0;
  }
}

void CClipReportView::SyncSelectionFromList() {
  if (!doc_) return;
  doc_->selection.clear();
  // Selection is by whole rows, so top and bottom describe a range fully. Group headers are
  // skipped because they carry their group's first clip, which would otherwise become selected.
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row)
      if (const auto mapped = MapRow(row); mapped && !mapped->groupHeader) doc_->selection.insert(mapped->clip);
}

void CClipReportView::ApplySelectionToList() {
  if (!doc_) return;
  // While this is set, OnListSelectionChanged returns at once. Without it, the select call below
  // would rebuild the document's selection from the table and post a change.
  selectionGuard_ = true;
  QItemSelection rows;
  const int lastColumn = model_->columnCount() - 1;
  int last = -1;
  // Runs of selected clips become one range each, so a large selection stays cheap.
  int runStart = -1;
  int runEnd = -1;
  // Does nothing when no run is open, or when the table has no columns and so no valid index.
  // Selected rows 2, 3, 4 and 7 become the ranges 2 to 4 and 7 to 7.
  const auto closeRun = [&] {
    if (runStart != -1 && lastColumn >= 0) rows.select(model_->index(runStart, 0), model_->index(runEnd, lastColumn));
    runStart = -1;
  };
  for (const INT clip : doc_->selection) {
    const int row = RowOfClip(clip);
    const auto mapped = MapRow(row);
    // Mapping the row back drops indexes that no longer name a clip in the list.
    if (!mapped || mapped->groupHeader || mapped->clip != clip) continue;
    if (runStart != -1 && row == runEnd + 1) {
      runEnd = row;
    } else {
      closeRun();
      runStart = runEnd = row;
    }
    last = row;
  }
  closeRun();
  selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current row without touching the selection just made.
  if (last != -1) selectionModel()->setCurrentIndex(model_->index(last, 0), QItemSelectionModel::NoUpdate);
  selectionGuard_ = false;
}

void CClipReportView::OnListSelectionChanged() {
  if (selectionGuard_) return;
  SyncSelectionFromList();
  PostToMainFrame(WM_CLIP_SELECTION_CHANGED);
}

void CClipReportView::DoubleClickAction() {
  if (!settings_) return;
  const HWND content = platform::ui::HandleOf(parentWidget());
  // Any value other than 0, 1 or 2 makes a double click do nothing.
  switch (settings_->GetDblClickType()) {
    case 0:
      platform::ui::PostMessage(content, WM_CLIP_OPEN_PLAYER, 0, 0);
      break;
    case 1:
      platform::ui::PostMessage(content, WM_CLIP_COPY, 0, 0);
      break;
    case 2:
      platform::ui::PostMessage(content, WM_CLIP_OPEN_FOLDER, 0, 0);
      break;
    default:
      break;
  }
}

void CClipReportView::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  cache_.Clear();
}

void CClipReportView::hideEvent(QHideEvent* event) {
  QTableView::hideEvent(event);
  cache_.Clear();
  // showEvent does not start the threads again; RefreshClips, SetClipDoc and ApplySortMode do.
  StopThreads();
}

void CClipReportView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && doc_ && !doc_->selection.empty())
    DoubleClickAction();
  QTableView::keyPressEvent(event);
}

void CClipReportView::mousePressEvent(QMouseEvent* event) {
  // A click taken by a label box or the star never reaches the table, so it leaves the selection
  // alone and a flag can be toggled for all selected clips.
  if (event->button() == Qt::LeftButton && HitTestCellClick(event->position().toPoint())) {
    viewport()->update();
    return;
  }
  QTableView::mousePressEvent(event);
}

void CClipReportView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  // A double click below the last row has no valid index and opens nothing.
  if (index.isValid()) DoubleClickAction();
}

void CClipReportView::contextMenuEvent(QContextMenuEvent*) { ShowEmptyAreaMenu(); }

void CClipReportView::scrollContentsBy(int dx, int dy) {
  PostToMainFrame(WM_USER_ACTIVITY);
  QTableView::scrollContentsBy(dx, dy);
}

// The document's selection follows every list change, so it is the dragged set.
// Clips without a picture to drag are not dragged.
void CClipReportView::startDrag(Qt::DropActions) { (void)BeginClipDrag(); }
