#pragma once
// What the in/out list shows and does, apart from its window: the rows of
// one track of the live in/out model (the model holds the ranges; the list
// keeps only the row count of its last re-targeting, as an owner-data list
// does), the cell texts, the check boxes, sorting, and the commands that
// edit ranges or post to the main window.
//
// Threads: the UI thread. The image fields of the ranges are shared with
// the thumbnail worker under ImageLock(); the list never holds that lock
// and the model's at once.

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/lists/columns/ListColumnsModel.h"
#include "JovFilePlayer/lists/inout/InOutListText.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

class CInOutListModel final : public ListColumnsModel {
 public:
  static constexpr UINT kJumpToFrameMessage = WM_JUMP_TO_FRAME;
  static constexpr UINT kPlaySectionMessage = WM_JUMP_TO_SECTION;
  static constexpr UINT kSetOverlayMessage = WM_SET_IMAGE_OVERLAY;
  // The thumbnail of a cell (a QImage; none while it is not loaded).
  static constexpr int kThumbnailRole = Qt::UserRole + 1;

  CInOutListModel(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, QObject* parent = nullptr);

  // Binding to a content, by the tab; the rows follow at the next SetTrack.
  void SetInOutManager(INOUT_MANAGER_PTR manager) { manager_ = std::move(manager); }
  void SetTimelinePlayer(IRovaTimeLineFilePlayer* player) {
    player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  }
  void SetFrameRate(INT numerator, INT denominator);
  void SetTimeCodeOrigin(INT origin) { base_.origin = origin; }
  const INOUT_MANAGER_PTR& Manager() const { return manager_; }
  IRovaTimeLineFilePlayer* Player() const { return player_.Get(); }
  const InOutListTimeBase& TimeBase() const { return base_; }

  // Re-targets to the track: the row count of the model's current preset,
  // the check-box column from the settings. Without a model: no rows, 1.
  INT SetTrack(INT track);
  INT Track() const { return track_; }
  bool CheckBoxesOn() const { return checkBoxes_; }
  // Counts re-targetings; the thumbnail worker's notices carry it.
  UINT Generation() const { return generation_; }

  // The range at a row of the current track; null past the model's end.
  IN_OUT_W_IMAGE_INFO_PTR RangeAt(int row) const;
  std::wstring CellText(int row, INT columnId) const;
  std::wstring GetSummaryText() const;
  // The ranges of the rows in row order, when track is the current track.
  void GetSelectedInOuts(INT track, const std::vector<int>& rows, std::vector<IN_OUT_W_IMAGE_INFO_PTR>& out) const;
  // Whether the player has a file on the current track whose frames
  // [first, last) overlap the range.
  bool CanSetOverlay(const _IN_OUT_W_IMAGE_INFO& range) const;
  CCritSec& ImageLock() { return imageLock_; }

  // Nothing with feature 12. Ascending unless toggle is set and the key is
  // the track's ascending key.
  void SetSort(INT key, bool toggle);
  INT SortKey() const;
  bool SortAscending() const;
  bool KeepsUserOrder() const;

  // One undo step for the ranges of the rows.
  [[nodiscard]] HRESULT DeleteRows(const std::vector<int>& rows);
  // One undo step per track of the current preset that has ranges.
  [[nodiscard]] HRESULT RemoveAll();
  // Sets checked on every range of the track.
  void CheckAll(INT value);
  // A click on the row's check box: the row's new value goes to every
  // selected row when the row is selected, else to the row alone.
  void ToggleChecked(int row, const std::vector<int>& selectedRows);
  // A drag: to counts rows before the move. No undo step.
  [[nodiscard]] HRESULT MoveRow(int from, int to);

  // Posts to the main window; false when nothing was posted.
  // 0x902C (track, IN frame of the first row) when an overlay can be set.
  [[nodiscard]] bool PostSetOverlay(const std::vector<int>& rows) const;
  // 0x9010 (IN frame, sender) unless the IN frame is -1.
  [[nodiscard]] bool PostJumpToRow(int row, HWND sender) const;
  // 0x9011 for a click on the IN or OUT thumbnail: the IN frame, or the
  // OUT frame less the preroll (not below IN); nothing for a target of -1.
  [[nodiscard]] bool PostPlayFromThumbnail(int row, INT columnId, HWND sender) const;

  // The row's cells changed (its pictures were loaded).
  void RowChanged(int row);
  // A notice of the thumbnail worker: taken for a row of the current
  // generation that the list and the model still hold, else dropped.
  [[nodiscard]] bool TakeThumbnailNotice(int row, UINT generation);
  // The cells changed everywhere (a sort, a check-all).
  void AllChanged();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  INT OrdinalOf(const IN_OUT_W_IMAGE_INFO_PTR& range) const;
  std::shared_ptr<QImage> ImageOf(const _IN_OUT_W_IMAGE_INFO& range, INT columnId) const;
  bool Feature(INT id) const { return product_ && product_->IsPlayerFeatureEnabled(id); }

  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  INOUT_MANAGER_PTR manager_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  InOutListTimeBase base_;
  INT track_ = 0;
  int rows_ = 0;
  bool checkBoxes_ = false;
  UINT generation_ = 0;
  mutable CCritSec imageLock_;
};
