#pragma once
// The base of the clip views that draw clips as tiles in a vertically
// scrolling grid: keyboard navigation, right and double clicks, the clicks
// on a tile's play, favourite and label marks, hover tooltips and
// highlight, drag start and the selection band, the bookkeeping of visible
// tiles, and the sort, size, progress and item-updated messages. The grid's
// geometry and all painting are the derived views'.
//
// Threads: UI thread only.

#include <QAbstractScrollArea>
#include <QTimer>
#include <set>

#include "YolFileBrowser/CClipBaseView.h"
#include "YolFileBrowser/ClipGrid.h"
#include "platform/ui/Message.h"

inline constexpr UINT WM_CLIP_SORT_CHANGED = 0xA00A;
inline constexpr UINT WM_THUMBNAIL_SIZE_CHANGED = 0xA00C;
inline constexpr UINT WM_CLIP_COPY = 0xA00F;
inline constexpr UINT WM_CLIP_OPEN_FOLDER = 0xA011;
inline constexpr UINT WM_CLIP_VIEW_MOUSE_WHEEL = 0xA01A;
inline constexpr UINT WM_USER_ACTIVITY = 0xA022;
inline constexpr UINT WM_CLIP_OPEN_PLAYER = 0xA028;

class CClipThumbIconBaseView : public QAbstractScrollArea, public CClipBaseView, public platform::ui::MessageTarget {
 public:
  explicit CClipThumbIconBaseView(QWidget* parent = nullptr);
  ~CClipThumbIconBaseView() override;

  // The geometry the derived views give.
  virtual BOOL OnButtonClick(QPoint point) = 0;
  virtual BOOL OnButtonHover(QPoint point) = 0;
  virtual std::set<INT> GetClipsInRect(QRect rect) = 0;
  virtual INT HitTestClip(QPoint point, BOOL* onButton = nullptr) = 0;
  virtual void RecalcColumns() = 0;
  virtual int GetColumnCount() = 0;
  virtual int GetTileWidth() = 0;
  virtual int GetTileHeight() = 0;
  virtual QRect GetPlayMarkRect(QPoint tileOrigin) = 0;
  virtual QRect GetThumbnailRect(QRect tile) = 0;
  virtual QRect GetFavoriteMarkRect(QRect tile) = 0;
  // Label marks 0 to 4, and 5 for no label.
  virtual QRect GetLabelMarkRect(QRect tile, int mark) = 0;

  virtual INT OnClipItemUpdated(INT index);
  // Navigation keys over the grid; true when the key was taken.
  virtual bool OnGridKey(int key, Qt::KeyboardModifiers modifiers);
  virtual void OpenClip(INT index);
  virtual void TrackMouse(Qt::MouseButtons buttons, QPoint point, BOOL wholeTile);
  int RegisterVisibleTile(QRect client, QRect tile, INT index);

  HWND GetWnd() override { return platform::ui::HandleOf(this); }
  QWidget* GetView() override { return this; }
  void RefreshClips() override;
  void SetClipDoc(std::shared_ptr<ClipList> clips, BOOL scrollToTop) override;
  void UpdateLayout() override;
  HRESULT UpdateClipStatus(IYolClipInfo* clip) override;
  void ResetClipItems() override {}

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  BOOL ClickPlayMark(QPoint tileOrigin, INT index, QPoint point);
  BOOL ClickFavoriteMark(QRect tile, INT index, QPoint point);
  BOOL ClickLabelMark(QRect tile, INT index, QPoint point);
  void MoveHighlightRect(QRect rect);
  void UpdateTooltip(INT index);

  // The right-click rule: selection and focus follow the clip under the point.
  void SelectForContextMenu(QPoint point, Qt::KeyboardModifiers modifiers);

  INT firstFullyVisible = -1;
  INT lastFullyVisible = -1;
  INT firstPartlyVisible = -1;
  INT lastPartlyVisible = -1;
  // The tooltip's clip, -1 when none is pending or shown.
  INT tooltipIndex = -1;
  // The hover highlight in document coordinates; empty when none.
  QRect highlight;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

  // The press state the derived views' button handlers keep for TrackMouse.
  bool pressed_ = false;
  bool band_ = false;
  QPoint pressPoint_;  // client x, document y

  // Repaints the tiles (the viewport).
  void Repaint() { viewport()->update(); }
  HWND ContentWindow();

 private:
  GridState Grid();
  void StopThreads();
  void StartThreads();
  void PostToContent(UINT message);
  void RepaintIfVisible(INT index);
  // Sets the bit on the clicked clip (and the selection when it is selected) in
  // the label or favourite word and writes the cache; false when a clip lacks its words.
  BOOL ToggleWord(INT index, bool favorite, DWORD bit, bool clearAll);

  QTimer tooltipTimer_;
  QTimer highlightTimer_;
  int previousTotal_ = 0;
};
