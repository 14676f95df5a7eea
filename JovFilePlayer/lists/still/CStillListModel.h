#pragma once
// What the still list shows and does, apart from its window: one item per
// marker of the bound marker manager's current preset, in the manager's
// order (the list keeps only the item count of its last re-reading, as an
// owner-data list does), the view mode, the texts, check boxes, sorting,
// deleting user markers, comments and the jump of the player.
//
// Threads: the UI thread. Dates and thumbnails of the markers are shared
// with the thumbnail worker through Store(); the worker is stopped while
// the manager sorts, since a sort by date reads the dates it writes.

#include <QAbstractListModel>
#include <string>
#include <vector>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/lists/still/CStillListThumbnailWorker.h"
#include "JovFilePlayer/lists/still/StillListText.h"
#include "JovFilePlayer/lists/still/StillThumbnailStore.h"
#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

inline constexpr INT kStillViewLargeIcons = 0;
inline constexpr INT kStillViewMediumIcons = 1;
inline constexpr INT kStillViewSmallIcons = 2;
inline constexpr INT kStillViewDetails = 3;

class CStillListModel final : public QAbstractListModel {
 public:
  static constexpr UINT kJumpToFrameMessage = WM_JUMP_TO_FRAME;
  // The item's thumbnail (a QImage; none while it is not made).
  static constexpr int kThumbnailRole = Qt::UserRole + 1;
  // Whether the item is a user marker (its badge).
  static constexpr int kUserMarkerRole = Qt::UserRole + 2;

  CStillListModel(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                  QObject* parent = nullptr);

  // Binding to a content, by the tab; the items follow at the next SetViewMode.
  void SetMarkerManager(IJovMarkerManager* markers) { markers_ = platform::ComPtr<IJovMarkerManager>(markers); }
  IJovMarkerManager* Manager() const { return markers_.Get(); }
  void SetFrameRate(INT numerator, INT denominator);
  void SetTimeCodeOrigin(INT origin) { base_.origin = origin; }
  // The list window, which hears 0x9003 from the worker, and the display scale.
  void SetThumbnailTarget(HWND target, float scaleX, float scaleY);

  // Stops the worker; stores the mode (0 to 3) and writes it to
  // stillListViewType; re-reads the item count, and in the details view the
  // check-box flag; starts a new worker pass. Without a manager: no items,
  // no worker.
  void SetViewMode(INT mode);
  void StopThumbnailWorker() { worker_.Stop(); }
  bool WorkerStarted() const { return worker_.Started(); }
  bool WorkerRunning() const { return worker_.Running(); }
  INT ViewMode() const { return mode_; }
  // Icon views read useStillListCheckBox at each draw, the details view
  // only at its last SetViewMode.
  bool CheckBoxesShown() const;

  // The marker at a row; null past the manager's end.
  JOV_UI_STATE_MARKER_INFO_PTR MarkerAt(int row) const;
  std::wstring CellText(int row, INT columnId) const;
  // The icon label by stillTextType.
  std::wstring LabelText(int row) const;
  std::wstring TooltipText(int row) const;
  StillThumbnailStore& Store() { return store_; }

  // A click on the row's check box: the opposite of the row's value goes to
  // every selected row when the row is selected, else to the row alone.
  void ToggleChecked(int row, const std::vector<int>& selectedRows);
  void CheckAll(INT value);

  // The manager's sort by key; a header click sorts ascending, or the other
  // way when the key is the current one.
  void SortBy(INT key, bool ascending);
  void SortByHeader(INT columnId);
  // The current key in the given direction; nothing when it already is.
  void SetSortDirection(bool ascending);
  INT SortKey() const;
  bool SortAscending() const;

  // Asks (No as default) over owner, then deletes the user markers among
  // the rows and their still files, highest index first, and posts
  // WM_MARKER_LIST_CHANGED (0). Clip and custom markers stay. False when the user said no.
  [[nodiscard]] bool DeleteUserMarkers(const std::vector<int>& rows, HWND owner);
  // Whether one of the rows is a user marker (Delete, Edit comment).
  bool HasUserMarker(const std::vector<int>& rows) const;

  struct CommentEdit {
    // The comments of the user markers, joined.
    std::wstring startText;
    bool clipOrCustomSelected = false;
    std::vector<JOV_UI_STATE_MARKER_INFO_PTR> targets;
  };
  CommentEdit BeginCommentEdit(const std::vector<int>& rows) const;
  // The text into every target's comment, cut to the field.
  void ApplyComment(const CommentEdit& edit, const std::wstring& text);

  // Posts 0x9010 (frame, sender) unless the marker has no position.
  [[nodiscard]] bool PostJumpToRow(int row, HWND sender) const;

  // A notice of the thumbnail worker: taken for an item the list still
  // shows, else dropped.
  [[nodiscard]] bool TakeThumbnailNotice(int row);
  void AllChanged();

  ~CStillListModel() override { worker_.Stop(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  bool Feature(INT id) const { return product_ && product_->IsPlayerFeatureEnabled(id); }
  std::wstring Text(const JOV_UI_STATE_MARKER_INFO_PTR& marker, INT columnId) const;
  void StartThumbnailWorker();

  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovMarkerManager> markers_;
  StillListTimeBase base_;
  INT mode_ = kStillViewMediumIcons;
  int rows_ = 0;
  bool detailsCheckBoxes_ = false;
  HWND target_ = nullptr;
  QSize thumbnailSize_ = StillThumbnailSize(1.0F, 1.0F);
  std::shared_ptr<const QImage> noImage_;
  mutable StillThumbnailStore store_;
  // Last: stopped before the store it writes goes.
  CStillListThumbnailWorker worker_;
};
