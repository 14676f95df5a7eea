/*
 * Joins the in/out list's view to its model, columns, commands and thumbnail worker. Initialize
 * must run before the list is used: it replaces the constructor's placeholder model, connects the
 * header and builds the columns. SetTrack then fills the list and starts the worker, whose notices
 * come back through OnMessage. Menu commands pass through OnCommand, which changes the model or
 * hands column ids to columns_, and OnUpdateCommand reports their state. The worker uses a lock
 * inside the model, so it has to stop before the model goes.
 */
#include "JovFilePlayer/lists/inout/CInOutListCtrl.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <algorithm>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/lists/columns/ListTableLook.h"
#include "JovFilePlayer/lists/inout/CInOutListDelegate.h"
#include "JovFilePlayer/lists/inout/InOutListColumns.h"
#include "JovFilePlayer/lists/inout/InOutListPictures.h"
#include "common/ui/PngResource.h"
#include "platform/ui/Dpi.h"

namespace {

constexpr UINT kPlayIconPicture = 526;
// 0x33CFFF as a Windows colour value (blue, green, red from the top byte down).
const QColor kInsertMark(0xFF, 0xCF, 0x33);
const ListColumns::Kind kColumnKind{DefaultInOutListColumns, "InOutListColumn.xml", kInOutListColumnNamespace, {}};

}  // namespace

CInOutListCtrl::CInOutListCtrl(QWidget* parent)
    : QTableView(parent),
      model_(new CInOutListModel(nullptr, nullptr, this)),
      commands_(*this, *this),
      columns_(kColumnKind, [this] { UpdateSortArrows(); }) {}

CInOutListCtrl::~CInOutListCtrl() {
  // Saving needs the model and the header, which still exist here; the base class destroys them
  // later. Stopping the worker in this body likewise comes before the model's end.
  columns_.Save();
  StopThumbnailThread();
}

void CInOutListCtrl::Initialize(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                                IJovKBAccelerator* accelerator) {
  log_ = CJovLog(log);
  product_ = platform::ComPtr<IJovProductPlayerSetting>(product);
  settings_ = platform::ComPtr<IJovPlayerSetting>(settings);
  accelerator_ = platform::ComPtr<IJovKBAccelerator>(accelerator);
  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  scaleX_ = scale.x;
  scaleY_ = scale.y;

  // The first model was built without product or settings, so it is replaced before the view, the
  // delegate or the columns use it.
  delete model_;
  model_ = new CInOutListModel(product, settings, this);
  setModel(model_);
  setItemDelegate(new CInOutListDelegate(*this, this));
  SetUpListTable(*this);

  thumbnailSize_ = InOutThumbnailSize(scaleX_, scaleY_);
  std::shared_ptr<QImage> icon;
  // If the picture cannot be loaded, playIcon_ stays as it was and setup goes on.
  if (SUCCEEDED(LoadPngResourceAsImage(kPlayerCoreResources, kPlayIconPicture, icon)) && icon) playIcon_ = *icon;
  // Room for the thumbnail or a line of text, whichever needs more. A thumbnail 60 pixels high and
  // a font 16 high give max(62, 20), so rows of 62.
  verticalHeader()->setDefaultSectionSize(std::max(thumbnailSize_.height() + 2, fontMetrics().height() + 4));

  QHeaderView* header = horizontalHeader();
  header->setSortIndicator(-1, Qt::AscendingOrder);
  connect(header, &QHeaderView::sectionClicked, this, [this](int item) { OnHeaderClicked(item); });
  // Connected before BuildColumns, so the widths set while the columns are built take the same
  // path as a user's drag.
  connect(header, &QHeaderView::sectionResized, this,
          [this](int item, int, int newSize) { columns_.OnSectionResized(item, newSize); });
  connect(header, &QHeaderView::customContextMenuRequested, this,
          [this](QPoint point) { OpenColumnMenu(horizontalHeader()->mapToGlobal(point)); });
  AddCommands();
  // Comes last because it fills the model through the header and calls UpdateSortArrows, which
  // needs the new model.
  columns_.BuildColumns(log_.Get(), product_.Get(), *model_, *header);
}

// Column commands are not registered here; the chooser adds those each time it opens.
void CInOutListCtrl::AddCommands() {
  const struct {
    UINT id;
    const char* text;
  } items[] = {{kCommandSortIn, "IN"},
               {kCommandSortOut, "OUT"},
               {kCommandSortDuration, "Duration"},
               {kCommandAscending, "&Ascending order"},
               {kCommandDescending, "&Descending order"},
               {kCommandSelectAll, "Select &all"},
               {kCommandCheckAll, "&Check all"},
               {kCommandUncheckAll, "&Uncheck all"},
               {kCommandDelete, "&Delete"},
               {kCommandRemoveAll, "Remove all IN/OUT sections"},
               {kCommandSetOverlay, "Set still image overlay"},
               {kCommandUndo, "&Undo"},
               {kCommandRedo, "&Redo"}};
  for (const auto& item : items) commands_.Add(item.id, QString::fromUtf8(item.text));
}

INT CInOutListCtrl::SetTrack(INT track) {
  // The worker is stopped before the model switches track, so it never runs across the change. A
  // result of 0 starts it again for the new track.
  StopThumbnailThread();
  const INT result = model_->SetTrack(track);
  if (result == 0) {
    UpdateSortArrows();
    StartThumbnailThread();
  }
  viewport()->update();
  return result;
}

void CInOutListCtrl::StartThumbnailThread() {
  // Without a manager there are no ranges to load pictures for.
  if (!model_->Manager()) return;
  CInOutListThumbnailWorker::Job job;
  job.model = model_->Manager();
  job.track = model_->Track();
  job.size = thumbnailSize_;
  job.overlays = Feature(kFeatureImageOverlay);
  // This points into model_, so the job must not outlive the model. The generation below is read
  // at the start, tying the job to the model's state at that moment.
  job.imageLock = &model_->ImageLock();
  job.target = platform::ui::HandleOf(this);
  job.generation = model_->Generation();
  worker_.Start(std::move(job));
}

void CInOutListCtrl::GetSelectedInOuts(INT track, std::vector<IN_OUT_W_IMAGE_INFO_PTR>& out) const {
  model_->GetSelectedInOuts(track, SelectedRows(), out);
}

// With toggle false the call comes from a menu choice of key; header clicks and the direction
// commands pass true.
void CInOutListCtrl::SetSort(INT key, bool toggle) {
  model_->SetSort(key, toggle);
  UpdateSortArrows();
  viewport()->update();
}

std::vector<int> CInOutListCtrl::SelectedRows() const {
  std::vector<int> rows;
  // There is no selection model until a model has been set on the view.
  if (!selectionModel()) return rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  // Qt gives no promise of row order, and OnUpdateCommand relies on the first entry being the
  // topmost selected row.
  std::sort(rows.begin(), rows.end());
  return rows;
}

InOutCellGeometry CInOutListCtrl::CellGeometry(const QModelIndex& index) const {
  // The box size is asked of the current style, and visualRect is in viewport coordinates, so the
  // geometry fits both painting and mouse positions.
  const QSize checkBox(style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
                       style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this));
  return LayoutInOutCell(visualRect(index), model_->ColumnId(index.column()), model_->CheckBoxesOn(), checkBox,
                         thumbnailSize_, scaleX_);
}

// Returns true for any id it knows, even when there was nothing to do, such as Undo without a
// manager. False means the id is neither a list command nor a column command.
bool CInOutListCtrl::OnCommand(UINT id) {
  const INOUT_MANAGER_PTR& manager = model_->Manager();
  switch (id) {
    case kCommandSortIn:
    case kCommandSortOut:
    case kCommandSortDuration:
      // The key is the id's distance from kCommandSortIn, with 0 for IN, so the three sort ids
      // must keep the order and spacing of the model's keys.
      SetSort(static_cast<INT>(id - kCommandSortIn), false);
      return true;
    case kCommandAscending:
      // The current key is passed with toggle to turn the direction over, so this is done just
      // when the direction differs; choosing Ascending twice changes nothing more.
      if (!model_->SortAscending()) SetSort(model_->SortKey(), true);
      return true;
    case kCommandDescending:
      if (model_->SortAscending()) SetSort(model_->SortKey(), true);
      return true;
    case kCommandSelectAll:
      selectAll();
      // NoUpdate moves the current cell to the first row while keeping the selection; a plain
      // setCurrentIndex on the view would reduce it to that row.
      if (model_->rowCount() > 0) selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
      return true;
    case kCommandCheckAll:
    case kCommandUncheckAll:
      model_->CheckAll(id == kCommandCheckAll ? 1 : 0);
      return true;
    case kCommandDelete:
      (void)model_->DeleteRows(SelectedRows());
      return true;
    case kCommandRemoveAll:
      (void)model_->RemoveAll();
      return true;
    case kCommandSetOverlay:
      (void)model_->PostSetOverlay(SelectedRows());
      return true;
    case kCommandUndo:
      if (manager) (void)manager->commandManager->Undo();
      return true;
    case kCommandRedo:
      if (manager) (void)manager->Redo();
      return true;
    default:
      break;
  }
  // Anything left may be a chooser id, which ListColumns recognises by its number.
  if (!ListColumns::IsCommand(id)) return false;
  columns_.OnCommand(id);
  return true;
}

// Fills in the checked or enabled state of a command. False leaves state untouched, as for Select
// all, the check commands and the column ids.
bool CInOutListCtrl::OnUpdateCommand(UINT id, platform::ui::CommandState& state) {
  const INOUT_MANAGER_PTR& manager = model_->Manager();
  const std::vector<int> rows = SelectedRows();
  switch (id) {
    case kCommandSortIn:
    case kCommandSortOut:
    case kCommandSortDuration:
      state.checked = model_->SortKey() == static_cast<INT>(id - kCommandSortIn);
      return true;
    case kCommandAscending:
    case kCommandDescending:
      // Both directions share one test. Under a descending sort, the Descending id compares false
      // with false and is checked, while Ascending compares false with true and is not.
      state.checked = model_->SortAscending() == (id == kCommandAscending);
      return true;
    case kCommandDelete:
      state.enabled = !rows.empty();
      return true;
    case kCommandRemoveAll:
      state.enabled = true;
      return true;
    case kCommandSetOverlay: {
      // The topmost selected row alone decides whether the command is enabled, though OnCommand
      // passes all selected rows on.
      const IN_OUT_W_IMAGE_INFO_PTR first = rows.empty() ? nullptr : model_->RangeAt(rows.front());
      state.enabled = first && model_->CanSetOverlay(*first);
      return true;
    }
    case kCommandUndo:
      state.enabled = manager && manager->commandManager->GetUndoCount() > 0;
      return true;
    case kCommandRedo:
      state.enabled = manager && manager->commandManager->GetRedoCount() > 0;
      return true;
    default:
      return false;
  }
}

LRESULT CInOutListCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The worker's notice carries its two values in wParam and lParam, narrowed here to the types
  // the model takes.
  if (message == CInOutListThumbnailWorker::kThumbnailsReadyMessage) {
    (void)model_->TakeThumbnailNotice(static_cast<int>(wParam), static_cast<UINT>(lParam));
  } else if (message == WM_INOUT_THUMBNAIL_DONE && model_->Manager()) {
    // A new picture file: a fresh run loads only what is not loaded yet and
    // refreshes each row that got a picture.
    worker_.Stop();
    StartThumbnailThread();
  }
  return 0;
}

void CInOutListCtrl::paintEvent(QPaintEvent* event) {
  // The rows are painted first, so the insert mark lies on top of them.
  QTableView::paintEvent(event);
  // The mark may name a row that has since gone, so it is checked against the current count.
  if (!insertMark_ || insertMark_->row < 0 || insertMark_->row >= model_->rowCount()) return;
  const int rowTop = rowViewportPosition(insertMark_->row);
  const int y = insertMark_->after ? rowTop + rowHeight(insertMark_->row) - 1 : rowTop;
  QPainter painter(viewport());
  painter.fillRect(QRect(0, y - 1, viewport()->width(), 2), kInsertMark);
}
