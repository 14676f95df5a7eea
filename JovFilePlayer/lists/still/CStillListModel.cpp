/*
 * Keeps only a row count and looks everything else up in the marker manager at the moment of use,
 * so a row is just an index into the manager's current order. SetViewMode takes the count anew,
 * resets the views and starts a thumbnail pass; the pass fills the store, and its notices come
 * back through TakeThumbnailNotice as changes of single rows. Lookups by row go through MarkerAt,
 * whose result is tested for null before use. Check boxes and comments are written straight into
 * the shared marker records and followed by AllChanged, while a deletion posts a message and
 * leaves the count as it was.
 */
#include "JovFilePlayer/lists/still/CStillListModel.h"

#include <algorithm>
#include <functional>

#include "JovFilePlayer/lists/still/StillListColumns.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/text/FixedTextField.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr UINT kStringConfirm = 175;
constexpr UINT kStringConfirmDelete = 176;

// The length is bounded by the array, so a path that fills the field without a terminating zero is
// still read correctly.
std::wstring PathOf(const _JOV_UI_STATE_MARKER_INFO& marker) {
  return std::wstring(marker.filePath, wcsnlen(marker.filePath, std::size(marker.filePath)));
}

std::wstring CommentOf(const _JOV_UI_STATE_MARKER_INFO& marker) {
  return std::wstring(marker.comment, wcsnlen(marker.comment, std::size(marker.comment)));
}

}  // namespace

CStillListModel::CStillListModel(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                                 QObject* parent)
    : QAbstractListModel(parent), log_(log), product_(product), settings_(settings) {}

void CStillListModel::SetFrameRate(INT numerator, INT denominator) {
  base_.numerator = numerator;
  base_.denominator = denominator;
}

void CStillListModel::SetThumbnailTarget(HWND target, float scaleX, float scaleY) {
  target_ = target;
  thumbnailSize_ = StillThumbnailSize(scaleX, scaleY);
  // The picture was fitted to the old size; the next StartThumbnailWorker makes it again at the
  // new one. A pass already running goes on with the size and picture in its own job.
  noImage_.reset();
}

void CStillListModel::StartThumbnailWorker() {
  if (!markers_) return;
  if (!noImage_) noImage_ = MakeNoImageThumbnail(thumbnailSize_);
  // The job holds its own references to the log and the manager, so SetMarkerManager can bind
  // another content while a pass still runs. The store is passed as a plain pointer and has to
  // outlive the pass.
  worker_.Start({platform::ComPtr<IJovLogWriter>(log_.Get()), markers_, &store_, noImage_, thumbnailSize_, target_});
}

void CStillListModel::SetViewMode(INT mode) {
  // The old pass is ended before the count is read and the views are reset; the new one starts
  // only after the reset, so it works on the manager bound by then.
  worker_.Stop();
  mode_ = mode;
  // A setting the document cannot take keeps its value before.
  if (settings_) (void)settings_->SetStillListViewType(mode);
  if (mode == kStillViewDetails) detailsCheckBoxes_ = settings_ && settings_->GetUseStillListCheckBox() != 0;
  // Without a manager, or with a negative count from it, the list is empty.
  const int rows = markers_ ? std::max(markers_->GetMarkerCount(), 0) : 0;
  // Markers come and go anywhere in the manager's order: every item is read again.
  beginResetModel();
  // The count may change only between the begin and end of the reset, as views would otherwise
  // hold indexes that no longer fit it.
  rows_ = rows;
  endResetModel();
  StartThumbnailWorker();
}

bool CStillListModel::CheckBoxesShown() const {
  if (mode_ == kStillViewDetails) return detailsCheckBoxes_;
  return settings_ && settings_->GetUseStillListCheckBox() != 0;
}

// The row is checked against the count of the last re-reading, and the manager then has its own
// say. With 10 rows here and 8 markers left there, rows 8 and 9 give null until the next
// SetViewMode.
JOV_UI_STATE_MARKER_INFO_PTR CStillListModel::MarkerAt(int row) const {
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  if (!markers_ || row < 0 || row >= rows_ || FAILED(markers_->GetMarker(row, marker))) return nullptr;
  return marker;
}

std::wstring CStillListModel::Text(const JOV_UI_STATE_MARKER_INFO_PTR& marker, INT columnId) const {
  if (!marker) return {};
  // The date is taken from the store because the worker may be writing it. The time code setting
  // is read on each call, so a change of it needs no new reading of the list.
  return StillMarkerText(columnId, *marker, store_.FileTime(*marker), TimeCodeDisplay::Read(settings_.Get()), base_);
}

std::wstring CStillListModel::CellText(int row, INT columnId) const { return Text(MarkerAt(row), columnId); }

std::wstring CStillListModel::LabelText(int row) const {
  // A negative column means that the text type shows no label. Type 3 stands in when there are no
  // settings.
  const INT column = StillLabelColumn(settings_ ? settings_->GetStillTextType() : 3);
  return column < 0 ? std::wstring() : CellText(row, column);
}

std::wstring CStillListModel::TooltipText(int row) const {
  const JOV_UI_STATE_MARKER_INFO_PTR marker = MarkerAt(row);
  if (!marker) return {};
  return StillTooltipText(*marker, store_.FileTime(*marker), TimeCodeDisplay::Read(settings_.Get()), base_,
                          Feature(kFeatureChannels), Feature(kFeatureMarkerTypes));
}

void CStillListModel::ToggleChecked(int row, const std::vector<int>& selectedRows) {
  const JOV_UI_STATE_MARKER_INFO_PTR clicked = MarkerAt(row);
  if (!clicked) return;
  // The clicked row alone decides the value; the other selected rows are not inverted one by one.
  // With row 2 checked, row 5 unchecked and both selected, a click on 5 checks both and a click on
  // 2 unchecks both.
  const INT value = clicked->checked != 0 ? 0 : 1;
  if (std::find(selectedRows.begin(), selectedRows.end(), row) == selectedRows.end()) {
    clicked->checked = value;
  } else {
    for (const int selected : selectedRows) {
      if (const JOV_UI_STATE_MARKER_INFO_PTR marker = MarkerAt(selected)) marker->checked = value;
    }
  }
  AllChanged();
}

void CStillListModel::CheckAll(INT value) {
  if (!markers_) return;
  // The count comes from the manager and not from rows_, so markers added since the last
  // re-reading are set as well.
  const INT count = markers_->GetMarkerCount();
  for (INT index = 0; index < count; ++index) {
    JOV_UI_STATE_MARKER_INFO_PTR marker;
    if (SUCCEEDED(markers_->GetMarker(index, marker)) && marker) marker->checked = value;
  }
  AllChanged();
}

void CStillListModel::SortBy(INT key, bool ascending) {
  if (!markers_) return;
  // Asked before the stop, so that a list whose worker was not started does not get one through
  // sorting. The restarted pass also walks the new order, which its notices need because they
  // carry indexes.
  const bool restart = worker_.Started();
  worker_.Stop();
  markers_->SetSortOrder(key, ascending ? 1 : 0);
  if (restart) StartThumbnailWorker();
  AllChanged();
}

void CStillListModel::SortByHeader(INT columnId) {
  if (!markers_) return;
  // If the list is sorted by key 5 ascending, a click on column 5 gives descending and a second
  // click ascending again. A click on column 7 starts ascending whatever the direction was.
  const bool ascending = columnId != markers_->GetSortKey() || markers_->IsSortAscending() == 0;
  SortBy(columnId, ascending);
}

void CStillListModel::SetSortDirection(bool ascending) {
  if (markers_ && (markers_->IsSortAscending() != 0) != ascending) SortBy(markers_->GetSortKey(), ascending);
}

INT CStillListModel::SortKey() const { return markers_ ? markers_->GetSortKey() : 0; }

bool CStillListModel::SortAscending() const { return markers_ && markers_->IsSortAscending() != 0; }

bool CStillListModel::HasUserMarker(const std::vector<int>& rows) const {
  return std::any_of(rows.begin(), rows.end(), [this](int row) {
    const JOV_UI_STATE_MARKER_INFO_PTR marker = MarkerAt(row);
    return marker && marker->markerType == JOV_MARKER_TYPE_USER;
  });
}

bool CStillListModel::DeleteUserMarkers(const std::vector<int>& rows, HWND owner) {
  if (!markers_) return false;
  log_.Info(L"confirm delete");
  if (ShowCenteredMessageBox(owner, LoadPlayerString(kStringConfirmDelete), LoadPlayerString(kStringConfirm),
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    log_.Info(L"delete aborted");
    return false;
  }
  log_.Info(L"do delete");
  // Rows are gathered before anything is deleted, since each deletion shifts the markers behind it
  // and MarkerAt would then answer for others.
  std::vector<int> doomed;
  for (const int row : rows) {
    const JOV_UI_STATE_MARKER_INFO_PTR marker = MarkerAt(row);
    if (!marker || marker->markerType != JOV_MARKER_TYPE_USER) continue;
    log_.Info(L"track id : %d, track no : %d, frame : %d, file : %s", marker->trackID, marker->trackNo,
              marker->markerFrame, PathOf(*marker).c_str());
    doomed.push_back(row);
  }
  // Highest first, so that the indexes still to go keep their places.
  std::sort(doomed.begin(), doomed.end(), std::greater<>());
  // A row named twice would be deleted twice, and the second call would hit the marker that had
  // moved up into its place.
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  // Each row is a marker index still in the list, as they go highest first.
  for (const int row : doomed) (void)markers_->DeleteMarker(row, TRUE);
  const HWND main = platform::ui::MainWindow();
  if (main) platform::ui::PostMessage(main, WM_MARKER_LIST_CHANGED, 0, 0);
  // True means that the user agreed, even when no row held a user marker. The row count is not
  // touched here.
  return true;
}

CStillListModel::CommentEdit CStillListModel::BeginCommentEdit(const std::vector<int>& rows) const {
  log_.Info(L"edit marker comment");
  CommentEdit edit;
  for (const int row : rows) {
    const JOV_UI_STATE_MARKER_INFO_PTR marker = MarkerAt(row);
    if (!marker) continue;
    log_.Info(L"type : %d, track id : %d, track no : %d, frame : %d, file : %s", marker->markerType, marker->trackID,
              marker->trackNo, marker->markerFrame, PathOf(*marker).c_str());
    if (marker->markerType == JOV_MARKER_TYPE_CLIP || marker->markerType == JOV_MARKER_TYPE_CUSTOM) {
      edit.clipOrCustomSelected = true;
      continue;
    }
    // Comments are joined without a separator: "ab" and "cd" open the edit as "abcd". The targets
    // are kept as marker pointers and not as rows, so sorting while the user types does not send
    // the text to other markers.
    edit.startText += CommentOf(*marker);
    edit.targets.push_back(marker);
  }
  return edit;
}

void CStillListModel::ApplyComment(const CommentEdit& edit, const std::wstring& text) {
  // The comment is the user's own text about a patient's recording: only its size reaches the log.
  log_.Info(L"marker comment update : %d markers, %d characters", static_cast<INT>(edit.targets.size()),
            static_cast<INT>(text.size()));
  for (const JOV_UI_STATE_MARKER_INFO_PTR& marker : edit.targets) CopyToFixedField(marker->comment, text);
  AllChanged();
}

bool CStillListModel::PostJumpToRow(int row, HWND sender) const {
  const JOV_UI_STATE_MARKER_INFO_PTR marker = MarkerAt(row);
  const HWND main = platform::ui::MainWindow();
  // A frame of -1 marks a marker without a position, and frame 0 is a valid target.
  if (!marker || marker->markerFrame == -1 || !main) return false;
  return platform::ui::PostMessage(main, kJumpToFrameMessage, static_cast<WPARAM>(marker->markerFrame),
                                   reinterpret_cast<LPARAM>(sender));
}

bool CStillListModel::TakeThumbnailNotice(int row) {
  const JOV_UI_STATE_MARKER_INFO_PTR marker = MarkerAt(row);
  // The notice was queued, so the list may have changed since: the row can be gone, or hold a
  // marker that has no thumbnail yet. Both give false and no redraw.
  if (!marker || !store_.Thumbnail(marker)) return false;
  emit dataChanged(index(row), index(row));
  return true;
}

void CStillListModel::AllChanged() {
  // An empty list has no last row, and index(-1) would be invalid.
  if (rows_ > 0) emit dataChanged(index(0), index(rows_ - 1));
}

// The list is flat: a valid parent is an item, and items have no children.
int CStillListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant CStillListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdWString(LabelText(index.row()));
    case Qt::ToolTipRole:
      if (mode_ == kStillViewDetails) return {};
      return QString::fromStdWString(TooltipText(index.row()));
    case Qt::CheckStateRole: {
      // An empty value, unlike Unchecked, tells the view that the item has no check box at all.
      if (!CheckBoxesShown()) return {};
      const JOV_UI_STATE_MARKER_INFO_PTR marker = MarkerAt(index.row());
      if (!marker) return {};
      return marker->checked != 0 ? Qt::Checked : Qt::Unchecked;
    }
    case kThumbnailRole: {
      const std::shared_ptr<const QImage> thumbnail = store_.Thumbnail(MarkerAt(index.row()));
      return thumbnail ? QVariant(*thumbnail) : QVariant();
    }
    case kUserMarkerRole: {
      const JOV_UI_STATE_MARKER_INFO_PTR marker = MarkerAt(index.row());
      return marker && marker->markerType == JOV_MARKER_TYPE_USER;
    }
    default:
      return {};
  }
}

Qt::ItemFlags CStillListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Items are not flagged as user-checkable, because a click has to go through ToggleChecked to
  // reach the whole selection.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}
