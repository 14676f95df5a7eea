/*
 * Serves the rows of one track straight from the in/out manager: the model keeps only a row count,
 * and each cell looks its range up again when it is drawn. SetTrack brings that count in line with
 * the manager, so it has to run after ranges have come or gone. Edits change the manager under its
 * lock, or through its commands, and then signal the view. Requests to jump, play or set an
 * overlay are posted to the main window. Thumbnails are guarded by a separate lock.
 */
#include "JovFilePlayer/lists/inout/CInOutListModel.h"

#include <algorithm>

#include "JovFilePlayer/lists/inout/InOutListColumns.h"
#include "JovFilePlayer/services/marks/CCommandDeleteInOut.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"

namespace {

// False when there is no main window or the message could not be queued; true says only that it
// was posted, not that it was handled.
[[nodiscard]] bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND main = platform::ui::MainWindow();
  return main && platform::ui::PostMessage(main, message, wParam, lParam);
}

}  // namespace

CInOutListModel::CInOutListModel(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QObject* parent)
    : ListColumnsModel(parent), product_(product), settings_(settings) {}

void CInOutListModel::SetFrameRate(INT numerator, INT denominator) {
  base_.numerator = numerator;
  base_.denominator = denominator;
}

INT CInOutListModel::SetTrack(INT track) {
  // Raised on each call, even for the same track, so that thumbnail notices carrying an older
  // number are turned down in TakeThumbnailNotice.
  ++generation_;
  // Without a manager the rows go to zero, while track_ and checkBoxes_ keep their former values.
  const bool bound = manager_ != nullptr;
  const int rows = bound ? std::max(manager_->GetInOutCount(track), 0) : 0;
  if (bound) {
    track_ = track;
    checkBoxes_ =
        settings_ && settings_->GetUseMovieExportSelectedInOut() != 0 && settings_->GetUseMovieListCheckBox() != 0;
  }
  // Rows come and go at the end, as an owner-data list's count changes; a
  // reset would also put the header's widths back to their defaults.
  if (rows < rows_) {
    // Going from 10 ranges to 7 removes rows 7 to 9. Which ranges really vanished does not matter,
    // since AllChanged below has the remaining rows read again.
    beginRemoveRows({}, rows, rows_ - 1);
    rows_ = rows;
    endRemoveRows();
  } else if (rows > rows_) {
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  }
  AllChanged();
  return bound ? 0 : 1;
}

// Null for a row outside the list, without a manager, or when the manager refuses, for instance
// because its track has become shorter than rows_. Callers have to test the result; a range that
// is not null also proves that manager_ is set.
IN_OUT_W_IMAGE_INFO_PTR CInOutListModel::RangeAt(int row) const {
  IN_OUT_W_IMAGE_INFO_PTR range;
  if (manager_ && row >= 0 && row < rows_ && SUCCEEDED(manager_->GetInOut(track_, row, range))) return range;
  return nullptr;
}

// The range's place in time order, counted from 1 and independent of the sorting shown; 0 when it
// is not found. Ranges are compared by pointer, so two with equal frames keep different numbers.
// The caller must make sure that manager_ is set.
INT CInOutListModel::OrdinalOf(const IN_OUT_W_IMAGE_INFO_PTR& range) const {
  CAutoLock held(&manager_->GetLock());
  const INT count = manager_->GetInOutCount(track_);
  for (INT i = 0; i < count; ++i) {
    IN_OUT_W_IMAGE_INFO_PTR other;
    if (SUCCEEDED(manager_->GetInOutInTimeOrder(track_, i, other)) && other == range) return i + 1;
  }
  return 0;
}

std::wstring CInOutListModel::CellText(int row, INT columnId) const {
  const IN_OUT_W_IMAGE_INFO_PTR range = RangeAt(row);
  if (!range) return {};
  const INT ordinal = columnId == kInOutColumnOrdinal ? OrdinalOf(range) : 0;
  _IN_OUT_W_IMAGE_INFO frames;
  {
    // Both frames are copied under one lock, so the text cannot mix an old IN with a new OUT.
    // Formatting then works on the copy, outside the lock.
    CAutoLock held(&manager_->GetLock());
    frames.in = range->in;
    frames.out = range->out;
  }
  return InOutCellText(columnId, frames, ordinal, TimeCodeDisplay::Read(settings_.Get()), base_);
}

std::wstring CInOutListModel::GetSummaryText() const {
  INT64 total = 0;
  if (manager_) {
    CAutoLock held(&manager_->GetLock());
    const INT count = manager_->GetInOutCount(track_);
    for (INT i = 0; i < count; ++i) {
      IN_OUT_W_IMAGE_INFO_PTR range;
      // Widened before subtracting, so neither the difference nor the sum is limited to 32 bits.
      // Ranges 100 to 250 and 300 to 340 give 150 + 40 = 190 frames.
      if (SUCCEEDED(manager_->GetInOut(track_, i, range)) && range) total += INT64{range->out} - range->in;
    }
  }
  return InOutSummaryText(manager_ != nullptr, total, TimeCodeDisplay::Read(settings_.Get()), base_);
}

void CInOutListModel::GetSelectedInOuts(INT track, const std::vector<int>& rows,
                                        std::vector<IN_OUT_W_IMAGE_INFO_PTR>& out) const {
  // A request for another track leaves out untouched. Found ranges are appended, so the caller's
  // vector is not cleared, and rows without a range are skipped.
  if (track != track_) return;
  for (const int row : rows)
    if (IN_OUT_W_IMAGE_INFO_PTR range = RangeAt(row)) out.push_back(std::move(range));
}

bool CInOutListModel::CanSetOverlay(const _IN_OUT_W_IMAGE_INFO& range) const {
  if (!player_) return false;
  INT files = 0;
  if (FAILED(player_->GetFileCount(track_, &files))) return false;
  for (INT file = 0; file < files; ++file) {
    INT first = 0, last = 0;
    // Overlap with open ends: the range 100 to 200 does not meet a file from 200 to 300, because
    // 200 < 200 fails, but it meets one from 199. One overlapping file is enough.
    if (SUCCEEDED(player_->GetFileInfo(track_, file, &first, &last, nullptr, nullptr)) && range.in < last &&
        first < range.out)
      return true;
  }
  return false;
}

bool CInOutListModel::KeepsUserOrder() const { return Feature(kFeatureKeepListOrder); }

INT CInOutListModel::SortKey() const { return manager_ ? manager_->GetSortKey(track_) : 0; }

bool CInOutListModel::SortAscending() const { return !manager_ || manager_->IsSortAscending(track_) != 0; }

void CInOutListModel::SetSort(INT key, bool toggle) {
  if (KeepsUserOrder() || !manager_) return;
  {
    CAutoLock held(&manager_->GetLock());
    const TRACK_INOUT_PTR record = manager_->GetTrackInOut(track_);
    if (!record) return;
    // Only a repeated request on the key that is already ascending turns to descending. Three
    // header clicks on a new column give ascending, descending, ascending; with toggle false the
    // result is always ascending.
    const bool descending = toggle && key == record->sortKey && record->sortAscending != 0;
    record->sortKey = key;
    record->sortAscending = descending ? 0 : 1;
    (void)manager_->SortTrack(manager_->GetCurrentPreset(), track_);
  }
  AllChanged();
}

HRESULT CInOutListModel::DeleteRows(const std::vector<int>& rows) {
  std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges;
  GetSelectedInOuts(track_, rows, ranges);
  // Past this line at least one range was found, so manager_ is known to be set.
  if (ranges.empty()) return S_FALSE;
  // The deletion runs as a command of the manager instead of editing the track here. Rows are not
  // removed from the view at this point; that is left to SetTrack.
  return manager_->Execute(std::make_shared<CCommandDeleteInOut>(manager_, track_, std::move(ranges)));
}

// Clears all tracks, not just the one shown, with one command for each track that has ranges.
HRESULT CInOutListModel::RemoveAll() {
  if (!manager_) return S_FALSE;
  HRESULT result = S_OK;
  const INT tracks = manager_->GetTrackCount();
  for (INT track = 0; track < tracks; ++track) {
    std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges;
    {
      // The lock covers only the collecting and is released before Execute runs.
      CAutoLock held(&manager_->GetLock());
      const INT count = manager_->GetInOutCount(track);
      for (INT i = 0; i < count; ++i) {
        IN_OUT_W_IMAGE_INFO_PTR range;
        if (SUCCEEDED(manager_->GetInOutInTimeOrder(track, i, range)) && range) ranges.push_back(std::move(range));
      }
    }
    if (ranges.empty()) continue;
    const HRESULT step = manager_->Execute(std::make_shared<CCommandDeleteInOut>(manager_, track, std::move(ranges)));
    // A failing track does not stop the others; the last failure is what the caller gets.
    if (FAILED(step)) result = step;
  }
  return result;
}

void CInOutListModel::CheckAll(INT value) {
  if (!manager_) return;
  {
    CAutoLock held(&manager_->GetLock());
    const INT count = manager_->GetInOutCount(track_);
    for (INT i = 0; i < count; ++i) {
      IN_OUT_W_IMAGE_INFO_PTR range;
      if (SUCCEEDED(manager_->GetInOut(track_, i, range)) && range) range->checked = value;
    }
  }
  AllChanged();
}

void CInOutListModel::ToggleChecked(int row, const std::vector<int>& selectedRows) {
  const IN_OUT_W_IMAGE_INFO_PTR clicked = RangeAt(row);
  if (!clicked) return;
  // A click on a row outside the selection changes that row alone; a click inside it changes all
  // selected rows.
  const bool inSelection = std::find(selectedRows.begin(), selectedRows.end(), row) != selectedRows.end();
  std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges;
  if (inSelection)
    GetSelectedInOuts(track_, selectedRows, ranges);
  else
    ranges.push_back(clicked);
  {
    CAutoLock held(&manager_->GetLock());
    // The clicked row decides for all of them, so the rows end up equal and are not flipped one by
    // one. With states 1, 0, 1 and a click on the middle row, all become 1.
    const INT value = clicked->checked != 0 ? 0 : 1;
    for (const auto& range : ranges) range->checked = value;
  }
  AllChanged();
}

// rows_ is left alone and the view is told only that the contents changed, so the caller has to
// move the selection itself.
HRESULT CInOutListModel::MoveRow(int from, int to) {
  if (!manager_) return S_FALSE;
  const HRESULT result = manager_->MoveInOut(track_, from, to);
  AllChanged();
  return result;
}

bool CInOutListModel::PostSetOverlay(const std::vector<int>& rows) const {
  // Only the first of the given rows is used, even when several are selected.
  const IN_OUT_W_IMAGE_INFO_PTR range = rows.empty() ? nullptr : RangeAt(rows.front());
  if (!range || !CanSetOverlay(*range)) return false;
  return PostToMainWindow(kSetOverlayMessage, static_cast<WPARAM>(track_), range->in);
}

bool CInOutListModel::PostJumpToRow(int row, HWND sender) const {
  const IN_OUT_W_IMAGE_INFO_PTR range = RangeAt(row);
  // An IN of -1 is not posted as a jump target.
  if (!range || range->in == -1) return false;
  return PostToMainWindow(kJumpToFrameMessage, static_cast<WPARAM>(range->in), reinterpret_cast<LPARAM>(sender));
}

bool CInOutListModel::PostPlayFromThumbnail(int row, INT columnId, HWND sender) const {
  const IN_OUT_W_IMAGE_INFO_PTR range = RangeAt(row);
  if (!range || (columnId != kInOutColumnIn && columnId != kInOutColumnOut)) return false;
  INT target = range->in;
  if (columnId == kInOutColumnOut) {
    const INT preroll = settings_ ? settings_->GetPlayInOutPrerollSec() : 0;
    // Turns the preroll into frames, rounding down: 5 at 30000/1001 gives 149. The product is
    // taken in 64 bits, and a denominator of zero or less means no preroll.
    const INT64 back = base_.denominator > 0 ? INT64{preroll} * base_.numerator / base_.denominator : 0;
    // Playing from OUT never starts before IN. With IN 100, OUT 200 and 149 frames back, 51 is
    // raised to 100.
    target = static_cast<INT>(std::max<INT64>(INT64{range->out} - back, range->in));
  }
  if (target == -1) return false;
  return PostToMainWindow(kPlaySectionMessage, static_cast<WPARAM>(target), reinterpret_cast<LPARAM>(sender));
}

void CInOutListModel::RowChanged(int row) {
  // Without columns the last column would be -1, which gives no valid index to signal.
  if (row < 0 || row >= rows_ || HeaderItems().empty()) return;
  emit dataChanged(index(row, 0), index(row, static_cast<int>(HeaderItems().size()) - 1));
}

bool CInOutListModel::TakeThumbnailNotice(int row, UINT generation) {
  // Edits on the UI thread may have taken the row away since the worker
  // posted; the re-targeting they cause comes after this notice.
  if (generation != generation_ || row < 0 || row >= rows_ || !manager_ || row >= manager_->GetInOutCount(track_))
    return false;
  RowChanged(row);
  return true;
}

void CInOutListModel::AllChanged() {
  if (rows_ == 0 || HeaderItems().empty()) return;
  emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(HeaderItems().size()) - 1));
}

std::shared_ptr<QImage> CInOutListModel::ImageOf(const _IN_OUT_W_IMAGE_INFO& range, INT columnId) const {
  // The shared pointer is copied under the image lock, so the picture stays alive for the caller
  // even if the range is given another one afterwards.
  CAutoLock held(&imageLock_);
  switch (columnId) {
    case kInOutColumnIn:
      return range.inThumbnail;
    case kInOutColumnOut:
      return range.outThumbnail;
    case kInOutColumnOverlay:
      return range.overlayThumbnail;
    default:
      return nullptr;
  }
}

int CInOutListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant CInOutListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const INT columnId = ColumnId(index.column());
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdWString(CellText(index.row(), columnId));
    case Qt::CheckStateRole: {
      // An empty answer, unlike Unchecked, means that the cell has no check box at all.
      if (columnId != kInOutColumnIn || !checkBoxes_) return {};
      const IN_OUT_W_IMAGE_INFO_PTR range = RangeAt(index.row());
      if (!range) return {};
      CAutoLock held(&manager_->GetLock());
      return range->checked != 0 ? Qt::Checked : Qt::Unchecked;
    }
    case kThumbnailRole: {
      const IN_OUT_W_IMAGE_INFO_PTR range = RangeAt(index.row());
      if (!range) return {};
      // An overlay picture is held back while no file of the track overlaps the range, even if one
      // is loaded.
      if (columnId == kInOutColumnOverlay && !CanSetOverlay(*range)) return {};
      const std::shared_ptr<QImage> image = ImageOf(*range, columnId);
      return image ? QVariant(*image) : QVariant();
    }
    default:
      return {};
  }
}

QVariant CInOutListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || static_cast<size_t>(section) >= HeaderItems().size()) return {};
  if (role == Qt::DisplayRole)
    return QString::fromStdWString(LoadPlayerString(HeaderItems()[static_cast<size_t>(section)].captionId));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags CInOutListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Not marked as user checkable, because the list's mousePressEvent does the toggling through
  // ToggleChecked, which also handles several selected rows.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
