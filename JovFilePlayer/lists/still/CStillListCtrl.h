#pragma once
// The still list of the still tab in its icon views (large, medium, small):
// one item per marker of the bound marker manager, thumbnails made by the
// list's worker, check boxes for the export, the user marker badge, labels
// by stillTextType and tooltips; a double click asks the main window to
// jump to the marker's frame; the still menu switches views, sorts, checks,
// copies, deletes user markers and opens a still in the still viewer, with
// the key texts of the keyboard shortcuts. The details view is a table
// laid over the list with the columns of its column table, whose choice,
// order and widths are kept in "MarkListColumn.xml"; a right click on its
// header opens the column chooser.
//
// Threads: the UI thread; the thumbnail worker reports by 0x9003 only.

#include <QListView>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer/lists/columns/ListColumns.h"
#include "JovFilePlayer/lists/still/CStillListDelegate.h"
#include "JovFilePlayer/lists/still/CStillListDetailsView.h"
#include "JovFilePlayer/lists/still/CStillListModel.h"
#include "JovKBAccelerator.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Message.h"

class CStillFrame;
class QMenu;

class CStillListCtrl final : public QListView, public platform::ui::MessageTarget, public platform::ui::CommandTarget {
 public:
  static constexpr UINT kCommandLargeIcons = 59409;
  static constexpr UINT kCommandMediumIcons = 22846;
  static constexpr UINT kCommandSmallIcons = 59408;
  static constexpr UINT kCommandDetails = 59411;
  static constexpr UINT kCommandSortChecked = 22803;
  static constexpr UINT kCommandSortFileName = 22800;
  static constexpr UINT kCommandSortChannel = 22917;
  static constexpr UINT kCommandSortType = 22802;
  static constexpr UINT kCommandSortTimeCode = 22801;
  static constexpr UINT kCommandSortComment = 22931;
  static constexpr UINT kCommandSortDate = 22804;
  static constexpr UINT kCommandAscending = 22805;
  static constexpr UINT kCommandDescending = 22806;
  static constexpr UINT kCommandSelectAll = 57642;
  static constexpr UINT kCommandCheckAll = 33001;
  static constexpr UINT kCommandUncheckAll = 33002;
  static constexpr UINT kCommandCopy = 57634;
  static constexpr UINT kCommandEditComment = 33030;
  static constexpr UINT kCommandDelete = 22895;
  static constexpr UINT kCommandShowInViewer = 22897;
  static constexpr UINT kCommandColumnFirst = ListColumns::kCommandColumnFirst;
  static constexpr UINT kCommandColumnLast = ListColumns::kCommandColumnLast;
  static constexpr UINT kCommandRestoreColumns = ListColumns::kCommandRestoreColumns;

  explicit CStillListCtrl(QWidget* parent = nullptr);
  // Saves the columns, then stops the worker.
  ~CStillListCtrl() override;
  CStillListCtrl(const CStillListCtrl&) = delete;
  CStillListCtrl& operator=(const CStillListCtrl&) = delete;

  // Once, before the list is shown: keeps the four references and the
  // still viewer frame (not owned; either may be null), reads the display
  // scale, loads the pictures, builds the columns and takes the view mode
  // of the settings.
  void Initialize(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                  IJovKBAccelerator* accelerator, CStillFrame* stillFrame);
  // Binding to a content (a null manager for none), then the list is re-read.
  void SetContent(IJovMarkerManager* markers, INT numerator, INT denominator, INT origin);
  // 1, as the list reports with no manager bound; else 0.
  INT SetViewMode(INT mode);
  void StopThumbnailWorker();
  // Dropped pictures as user markers, then the list is re-read.
  void AddDropFiles(const std::vector<std::wstring>& paths);
  std::vector<int> SelectedRows() const;

  CStillListModel* Model() const { return model_; }
  // The details view, shown in the details mode only; null before Initialize.
  CStillListDetailsView* DetailsView() const { return details_; }
  const std::vector<LIST_COLUMN_INFO>& ColumnTable() const { return columns_.Table(); }
  // Drags the selected still files out as URLs, a copy only, with their
  // picture; nothing when none of them has a still file.
  void DragSelectedStills();
  // While the list's own drag of still files runs.
  bool IsDraggingFiles() const { return draggingFiles_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(UINT id, platform::ui::CommandState& state) override;
  // The still menu at the point; null while no manager is bound.
  QMenu* OpenContextMenu(QPoint global);
  // The column chooser of the details view's header.
  QMenu* OpenColumnMenu(QPoint global);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The comment dialog over the selected user markers' joined comments.
  void EditComment();
  // The still viewer frame shown on top at the first selected marker.
  void ShowInViewer();
  // Whether the details view shows the items (else the list's icon view).
  bool ShowsDetails() const;

  // Columns (CStillListCtrlColumns.cpp).
  bool OnColumnCommand(UINT id);
  void OnHeaderClicked(int headerItem);
  void UpdateSortArrows();

  CJovLog log_{nullptr};
  CStillListModel* model_ = nullptr;
  CStillListDelegate* delegate_ = nullptr;
  CStillListDetailsModel* detailsModel_ = nullptr;
  CStillListDetailsView* details_ = nullptr;
  ListColumns columns_;
  float scaleX_ = 1.0F;
  float scaleY_ = 1.0F;
  platform::ui::CommandActions commands_{*this, *this};
  QPointer<QMenu> menu_;
  bool draggingFiles_ = false;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  // Forgotten when the frame goes away before the list.
  QPointer<CStillFrame> stillFrame_;
};
