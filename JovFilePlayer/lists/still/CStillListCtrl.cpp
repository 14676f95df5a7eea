/*
 * Shows the stills either as icons in this list view or as a table in a child view laid over it,
 * both fed from one model. Initialize creates the model, the delegate and the table; until then
 * the public calls do nothing or return early. SetContent and AddDropFiles both stop the thumbnail
 * worker, change the content and go through SetViewMode to bring the views up to date. Thumbnail
 * notices come back through OnMessage.
 */
#include "JovFilePlayer/lists/still/CStillListCtrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

#include "JovFilePlayer/lists/still/StillDropFiles.h"
#include "JovFilePlayer/lists/still/StillListColumns.h"
#include "JovFilePlayer/lists/still/StillListGeometry.h"
#include "JovStillFrame.h"
#include "common/ui/PngResource.h"
#include "platform/ui/Dpi.h"

namespace {

constexpr UINT kCheckBoxPicture = 421;
constexpr UINT kUserBadgePicture = 426;
// Columns the chooser shows again or restores are all left-aligned.
const ListColumns::Kind kColumnKind{DefaultStillListColumns, "MarkListColumn.xml", kMarkListColumnNamespace,
                                    kStillColumnLeft};

}  // namespace

CStillListCtrl::CStillListCtrl(QWidget* parent)
    : QListView(parent), columns_(kColumnKind, [this] { UpdateSortArrows(); }) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setWordWrap(true);
  setMouseTracking(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  colours.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
  setPalette(colours);
}

// Runs before Qt's base destructors delete the objects parented to this control, so the model is
// still there to have its worker stopped.
CStillListCtrl::~CStillListCtrl() {
  columns_.Save();
  StopThumbnailWorker();
}

void CStillListCtrl::Initialize(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                                IJovKBAccelerator* accelerator, CStillFrame* stillFrame) {
  log_ = CJovLog(log);
  product_ = platform::ComPtr<IJovProductPlayerSetting>(product);
  settings_ = platform::ComPtr<IJovPlayerSetting>(settings);
  accelerator_ = platform::ComPtr<IJovKBAccelerator>(accelerator);
  stillFrame_ = stillFrame;
  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  scaleX_ = scale.x;
  scaleY_ = scale.y;
  model_ = new CStillListModel(log, product, settings, this);
  // The model gets the window to notify and the scales before SetViewMode first sets a mode on it.
  model_->SetThumbnailTarget(platform::ui::HandleOf(this), scaleX_, scaleY_);
  delegate_ = new CStillListDelegate(this);
  CStillListDelegate::Look look;
  look.scaleX = scaleX_;
  look.scaleY = scaleY_;
  // A picture that cannot be loaded leaves its part blank.
  (void)LoadPngResourceAsImage(nullptr, kCheckBoxPicture, look.checkBoxes);
  (void)LoadPngResourceAsImage(nullptr, kUserBadgePicture, look.userBadge);
  delegate_->SetLook(look);
  setModel(model_);
  setItemDelegate(delegate_);
  detailsModel_ = new CStillListDetailsModel(*model_, this);
  details_ = new CStillListDetailsView(*this, *detailsModel_, scaleX_, scaleY_);
  details_->hide();
  QHeaderView* header = details_->horizontalHeader();
  connect(header, &QHeaderView::sectionClicked, this, [this](int item) { OnHeaderClicked(item); });
  connect(header, &QHeaderView::sectionResized, this,
          [this](int item, int, int newSize) { columns_.OnSectionResized(item, newSize); });
  connect(header, &QHeaderView::customContextMenuRequested, this,
          [this](QPoint point) { OpenColumnMenu(details_->horizontalHeader()->mapToGlobal(point)); });
  columns_.BuildColumns(log_.Get(), product_.Get(), *detailsModel_, *header);
  // Comes last because it uses the model, the delegate and the details view made above. Without
  // settings the list starts with medium icons.
  SetViewMode(settings ? settings->GetStillListViewType() : kStillViewMediumIcons);
}

void CStillListCtrl::SetContent(IJovMarkerManager* markers, INT numerator, INT denominator, INT origin) {
  if (!model_) return;
  // The worker is stopped before the marker manager is exchanged, so that it does not run across
  // the change.
  model_->StopThumbnailWorker();
  model_->SetMarkerManager(markers);
  model_->SetFrameRate(numerator, denominator);
  model_->SetTimeCodeOrigin(origin);
  // Setting the unchanged mode again is how the new content reaches the views.
  SetViewMode(model_->ViewMode());
}

// Returns 0 when a marker manager is bound and 1 otherwise; without a manager the mode is still
// applied, but without a model nothing happens. A mode out of range, such as one from the
// settings, is clamped to the nearest valid one.
INT CStillListCtrl::SetViewMode(INT mode) {
  if (!model_) return 1;
  mode = std::clamp<INT>(mode, kStillViewLargeIcons, kStillViewDetails);
  // Changes a copy of the current look, so the scales and pictures set in Initialize are kept.
  CStillListDelegate::Look look = delegate_->GetLook();
  look.mode = mode;
  delegate_->SetLook(look);
  // Icon mode is set for the details mode too, where the table covers this view.
  setViewMode(QListView::IconMode);
  setGridSize(StillIconSpacing(mode, scaleX_, scaleY_));
  model_->SetViewMode(mode);
  if (mode == kStillViewDetails) {
    details_->setGeometry(rect());
    details_->show();
    details_->raise();
    // Keyboard focus given to this control goes on to the table while it covers the icons; the
    // other branch takes that back.
    setFocusProxy(details_);
    UpdateSortArrows();
    details_->viewport()->update();
  } else {
    setFocusProxy(nullptr);
    details_->hide();
  }
  viewport()->update();
  return model_->Manager() ? 0 : 1;
}

void CStillListCtrl::StopThumbnailWorker() {
  if (model_) model_->StopThumbnailWorker();
}

void CStillListCtrl::AddDropFiles(const std::vector<std::wstring>& paths) {
  if (!model_) return;
  // Stopped before files are added, as the content is about to change under the worker.
  StopThumbnailWorker();
  AddStillDropFiles(log_.Get(), model_->Manager(), paths);
  SetViewMode(model_->ViewMode());
}

// False before Initialize, when neither the table nor the model exists.
bool CStillListCtrl::ShowsDetails() const { return details_ && model_ && model_->ViewMode() == kStillViewDetails; }

// Each view has its own selection, so only that of the view on show counts. The rows come back
// ascending and without duplicates: indexes in rows 4, 2 and 4 give 2 and 4.
std::vector<int> CStillListCtrl::SelectedRows() const {
  const QItemSelectionModel* selection = ShowsDetails() ? details_->selectionModel() : selectionModel();
  std::vector<int> rows;
  for (const QModelIndex& index : selection ? selection->selectedIndexes() : QModelIndexList())
    rows.push_back(index.row());
  // std::unique removes only neighbouring duplicates, so the rows must be sorted first.
  std::sort(rows.begin(), rows.end());
  // A selected row of the details view has one index per column.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void CStillListCtrl::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // No layout manages the table, so it is resized by hand; a resize may also arrive before
  // Initialize has made it.
  if (details_) details_->setGeometry(rect());
}

// Takes the worker's notice, whose wParam is the row; other messages are ignored. The result is 0
// in either case.
LRESULT CStillListCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == CStillListThumbnailWorker::kThumbnailReadyMessage && model_)
    (void)model_->TakeThumbnailNotice(static_cast<int>(wParam));
  return 0;
}

// A left press on a check box toggles it and ends there. Passing it on to the base class would
// also change the selection, so a click meant for several selected rows would leave just one
// selected.
void CStillListCtrl::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (model_ && index.isValid() && event->button() == Qt::LeftButton && model_->CheckBoxesShown() &&
      model_->ViewMode() != kStillViewDetails) {
    const QRect cell = StillThumbnailCell(visualRect(index), StillItemSize(model_->ViewMode(), scaleX_, scaleY_));
    if (StillCheckBoxSquare(cell, scaleX_, scaleY_).contains(event->position().toPoint())) {
      model_->ToggleChecked(index.row(), SelectedRows());
      return;
    }
  }
  QListView::mousePressEvent(event);
}

void CStillListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // A double click on empty space has no valid index and posts nothing, but the base class still
  // gets the event.
  if (model_ && index.isValid()) (void)model_->PostJumpToRow(index.row(), platform::ui::HandleOf(this));
  QListView::mouseDoubleClickEvent(event);
}
