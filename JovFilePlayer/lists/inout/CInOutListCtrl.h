#pragma once
// The in/out list of the in/out tab: the ranges of one track of the live
// in/out model, with thumbnails of their IN and OUT frames (loaded by a
// worker from the seek bar's files), time codes and durations, the overlay
// and ordinal columns with their product features, check boxes for the
// export, sorting by header clicks, deleting and undo, a column chooser
// whose choice is kept in "InOutListColumn.xml", and drag ordering with
// feature 12. Double clicks and thumbnail clicks ask the main window to
// jump or play.
//
// Threads: the UI thread; the thumbnail worker reports by 0x9005 only.

#include <QPointer>
#include <QTableView>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JovFilePlayer/lists/columns/ListColumns.h"
#include "JovFilePlayer/lists/inout/CInOutListModel.h"
#include "JovFilePlayer/lists/inout/CInOutListThumbnailWorker.h"
#include "JovFilePlayer/lists/inout/InOutListGeometry.h"
#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "common/log/JovLog.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Message.h"

class QMenu;

class CInOutListCtrl final : public QTableView, public platform::ui::MessageTarget, public platform::ui::CommandTarget {
 public:
  static constexpr UINT kCommandSortIn = 22816;
  static constexpr UINT kCommandSortOut = 22817;
  static constexpr UINT kCommandSortDuration = 22818;
  static constexpr UINT kCommandAscending = 22805;
  static constexpr UINT kCommandDescending = 22806;
  static constexpr UINT kCommandSelectAll = 57642;
  static constexpr UINT kCommandCheckAll = 33068;
  static constexpr UINT kCommandUncheckAll = 33069;
  static constexpr UINT kCommandDelete = 22895;
  static constexpr UINT kCommandRemoveAll = 22943;
  static constexpr UINT kCommandSetOverlay = 33028;
  static constexpr UINT kCommandUndo = 57643;
  static constexpr UINT kCommandRedo = 57644;
  static constexpr UINT kCommandColumnFirst = ListColumns::kCommandColumnFirst;
  static constexpr UINT kCommandColumnLast = ListColumns::kCommandColumnLast;
  static constexpr UINT kCommandRestoreColumns = ListColumns::kCommandRestoreColumns;

  explicit CInOutListCtrl(QWidget* parent = nullptr);
  // Saves the columns, then stops the worker.
  ~CInOutListCtrl() override;
  CInOutListCtrl(const CInOutListCtrl&) = delete;
  CInOutListCtrl& operator=(const CInOutListCtrl&) = delete;

  // Once, before the list is shown: keeps the four, reads the display
  // scale, sets up the look and builds the columns.
  void Initialize(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                  IJovKBAccelerator* accelerator);

  // Binding to a content, by the tab.
  void SetInOutManager(INOUT_MANAGER_PTR manager) { model_->SetInOutManager(std::move(manager)); }
  void SetTimelinePlayer(IRovaTimeLineFilePlayer* player) { model_->SetTimelinePlayer(player); }
  void SetFrameRate(INT numerator, INT denominator) { model_->SetFrameRate(numerator, denominator); }
  void SetTimeCodeOrigin(INT origin) { model_->SetTimeCodeOrigin(origin); }

  // Stops the worker and re-targets to the track; without a model the list
  // is empty and the answer 1. A new worker loads what is not loaded yet.
  INT SetTrack(INT track);
  void StopThumbnailThread() { worker_.Stop(); }
  bool ThumbnailThreadRunning() const { return worker_.Running(); }
  std::wstring GetSummaryText() const { return model_->GetSummaryText(); }
  // The ranges of the selected rows in row order, when track is the list's.
  void GetSelectedInOuts(INT track, std::vector<IN_OUT_W_IMAGE_INFO_PTR>& out) const;
  void SetSort(INT key, bool toggle);

  CInOutListModel* Model() const { return model_; }
  std::vector<int> SelectedRows() const;
  const std::vector<LIST_COLUMN_INFO>& ColumnTable() const { return columns_.Table(); }
  QSize ThumbnailSize() const { return thumbnailSize_; }
  float ScaleX() const { return scaleX_; }
  float ScaleY() const { return scaleY_; }
  bool Feature(INT id) const { return product_ && product_->IsPlayerFeatureEnabled(id); }
  const QImage& PlayIcon() const { return playIcon_; }
  // The layout of a cell as it is drawn and clicked.
  InOutCellGeometry CellGeometry(const QModelIndex& index) const;
  std::optional<InOutInsertMark> InsertMark() const { return insertMark_; }

  // The menus as they open on a right click; the caller may close them.
  QMenu* OpenContextMenu(QPoint global);
  QMenu* OpenColumnMenu(QPoint global);

  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(UINT id, platform::ui::CommandState& state) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Columns (CInOutListCtrlColumns.cpp).
  void OnHeaderClicked(int headerItem);
  void UpdateSortArrows();

  void StartThumbnailThread();
  void AddCommands();
  bool HitThumbnail(const QModelIndex& index, QPoint point) const;
  void EndDrag(QPoint point, bool drop);
  std::optional<InOutInsertMark> MarkAt(QPoint point) const;

  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  CInOutListModel* model_;
  platform::ui::CommandActions commands_;
  CInOutListThumbnailWorker worker_;
  ListColumns columns_;
  float scaleX_ = 1.0F;
  float scaleY_ = 1.0F;
  QSize thumbnailSize_;
  QImage playIcon_;
  QPointer<QMenu> menu_;
  // Drag ordering.
  int pressedRow_ = -1;
  QPoint pressPoint_;
  bool dragging_ = false;
  std::optional<InOutInsertMark> insertMark_;
};
