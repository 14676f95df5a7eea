#pragma once
// The report view: the clips of the shared document as a table, one row
// per clip and one column per chosen clip field. The model holds only the
// row count and the column ids; every cell is painted here from the
// document (texts, the five label boxes, the favourite star, the thumbnail
// with its badges). A click on a label box or the star toggles that flag
// and writes it to the clip cache. The header's context menu shows, hides
// and restores columns; a header click asks the main frame for a sort; the
// layout lives in the column file, read when the columns are made and
// written when the view goes. The document's selection is the master.
//
// Threads: UI thread only.

#include <QTableView>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "YolFileBrowser/views/CClipBaseView.h"
#include "YolFileBrowser/views/ThumbnailImageCache.h"
#include "YolFileBrowser/views/report/ClipReportModel.h"
#include "YolFileBrowser/views/report/ReportColumns.h"
#include "platform/ui/Message.h"

class CReportThumbnail;

// To the main frame: wParam is the sort mode a header click asks for.
inline constexpr UINT WM_CLIP_SORT_REQUEST = 0xA00B;
// Column menu commands: 8000 + the column's position in the column list, and the restore.
inline constexpr UINT kCmdColumnFirst = 8000;
inline constexpr UINT kCmdColumnLast = 8100;
inline constexpr UINT kCmdRestoreColumns = 8400;

// What a list row shows: a clip, or the header of the group whose first clip it names.
struct ReportRow {
  bool groupHeader = false;
  INT clip = -1;
};

// What resting the pointer on a cell shows.
struct ReportCellTip {
  bool thumbnailPopup = false;
  // The whole text of a cell whose text is cut off.
  std::optional<std::wstring> text;
};

class CClipReportView : public QTableView, public CClipBaseView, public platform::ui::MessageTarget {
 public:
  explicit CClipReportView(QWidget* parent = nullptr);
  ~CClipReportView() override;

  // Builds the column list and reads the column file; once, after Initialize.
  void InitColumns();

  HWND GetWnd() override;
  QWidget* GetView() override { return this; }
  void RefreshClips() override;
  void SetClipDoc(std::shared_ptr<ClipList> clips, BOOL scrollToTop) override;
  void UpdateLayout() override {}
  HRESULT UpdateClipStatus(IYolClipInfo* clip) override;
  void ResetClipItems() override;
  INT GetThumbnailKind() override { return 0; }
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Sorts the document in mode keeping the selection, and marks the header.
  void ApplySortMode(ClipSortMode mode);
  void ShowSortMark(ClipSortMode mode);
  // The mark the header of list column shows.
  SortMark MarkOf(int listColumn) const;

  // Header clicks and the column menu.
  virtual void OnHeaderClick(int listColumn);
  void AutoSizeColumn(int listColumn);
  // The column menu's items: (command, caption, checked) in column-list order.
  struct ColumnMenuItem {
    UINT command;
    std::wstring caption;
    bool checked;
  };
  std::vector<ColumnMenuItem> ColumnMenuItems() const;
  // The column commands 8000 to 8100 and 8400; false for other ids.
  bool RunColumnCommand(UINT id);

  const std::vector<REPORT_COLUMN_STATE>& Columns() const { return columns_; }
  ClipReportModel& Model() { return *model_; }
  // The list column shown at each display position.
  std::vector<INT> DisplayOrder() const;
  std::wstring ColumnFilePath() const { return columnFilePath_; }

  // Where a row points; none outside the document.
  virtual std::optional<ReportRow> MapRow(int row) const;
  // The row of a clip index.
  virtual int RowOfClip(INT clip) const { return clip; }

  // The document's selection pushed into the list, and the list's into the document.
  void ApplySelectionToList();
  void SyncSelectionFromList();
  // A click on a label box or the star of a selected-permission clip; TRUE when taken.
  BOOL HitTestCellClick(QPoint point);
  ReportCellTip GetToolTipText(const QModelIndex& index);

  // A cell's rectangle less the horizontal text margin, in viewport coordinates.
  QRect ContentRect(const QModelIndex& index) const;
  ThumbnailImageCache& Cache() { return cache_; }
  CReportThumbnail* ThumbnailPopup() const { return popup_; }
  // The local time the NEW badge compares with; tests set their own.
  std::function<SYSTEMTIME()> now;

 protected:
  // Item count, sort and column file: what the calendar report view changes.
  [[nodiscard]] virtual HRESULT SetItemCount();
  virtual void SortClips(ClipSortMode mode);
  virtual std::wstring GetColumnFileName() const { return L"ReportColumn.xml"; }
  // Paints a group header row's cell; the report view has none.
  virtual void PaintGroupHeader(QPainter&, const QRect&, int /*listColumn*/, INT /*firstClip*/) {}

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void startDrag(Qt::DropActions supportedActions) override;

  void StopThreads();
  void StartThreads();
  void PostToMainFrame(UINT message, WPARAM wParam = 0);
  void DoubleClickAction();
  // Shows the mark of the document's sort again after the header flipped its own.
  void RestoreSortIndicator();

 private:
  void InsertListColumn(const REPORT_COLUMN_STATE& column);
  void ShowColumnMenu(QPoint global);
  void ToggleColumn(size_t position);
  void RestoreDefaultColumns();
  void SaveColumns();
  // The masks and age rule of the document's field texts, read once.
  ClipFieldOptions FieldOptions() const;
  void OnListSelectionChanged();

  // Painting.
  void PaintCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index);
  void DrawCell(QPainter& painter, INT columnId, INT clipIndex, IYolClipInfo& clip, const QRect& content);
  void DrawFocusEdges(QPainter& painter, const QRect& cell, int listColumn);
  void DrawLabelCell(QPainter& painter, IYolClipInfo& clip, const QRect& rect);
  void DrawFavoriteCell(QPainter& painter, IYolClipInfo& clip, const QRect& rect);
  void DrawThumbnailCell(QPainter& painter, INT clipIndex, IYolClipInfo& clip, const QRect& rect);
  // The box's picture with black behind it, null when no file loads.
  QImage ComposeThumbnail(INT clipIndex, IYolClipInfo& clip, QSize box);
  // Badges right of the thumbnail box; returns the running offset.
  void DrawBadges(QPainter& painter, IYolClipInfo& clip, const QRect& box);
  // The still or thumbnail copy the popup and the cell show, null when none loads.
  QImage LoadGeneratedThumbnail(IYolClipInfo& clip, bool firstFrameOnly, QRect* source);
  void ShowThumbnailPopup(IYolClipInfo& clip, const QRect& cellOnScreen);

  // Cell clicks: the star of the favourite column, the boxes of the label column.
  BOOL HandleCellClick(INT clip, INT column, const QRect& content, QPoint point);
  BOOL ToggleFavoriteAt(INT clip, const QRect& content, QPoint point);
  BOOL ToggleLabelAt(INT clip, const QRect& content, QPoint point);
  // The clicked clip and, when it is selected, every selected clip.
  ClipList ClipsOfClick(INT clip) const;

  ClipReportModel* model_ = nullptr;
  std::vector<REPORT_COLUMN_STATE> columns_;
  std::wstring columnFilePath_;
  bool columnsReady_ = false;
  bool selectionGuard_ = false;
  // The column that shows the sort mark, -1 for none, and its direction.
  INT markColumnId_ = -1;
  bool markDescending_ = false;
  std::wstring tooltipText_;
  CReportThumbnail* popup_ = nullptr;
  ThumbnailImageCache cache_;
  QImage starStrip_;
  QImage newBadge_;
  QImage analysisBadge_;
};
