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
#include <QFont>
#include <QTimer>
#include <memory>
#include <optional>
#include <set>

#include "YolFileBrowser/shellbase/FrameMessages.h"
#include "YolFileBrowser/views/CClipBadgePainter.h"
#include "YolFileBrowser/views/CClipBaseView.h"
#include "YolFileBrowser/views/ClipGrid.h"
#include "YolFileBrowser/views/ClipMarkRects.h"
#include "YolFileBrowser/views/ThumbnailImageCache.h"
#include "platform/ui/Message.h"

inline constexpr UINT WM_CLIP_SORT_CHANGED = 0xA00A;
inline constexpr UINT WM_THUMBNAIL_SIZE_CHANGED = 0xA00C;
inline constexpr UINT WM_CLIP_COPY = 0xA00F;
inline constexpr UINT WM_CLIP_OPEN_FOLDER = 0xA011;
inline constexpr UINT WM_CLIP_VIEW_MOUSE_WHEEL = 0xA01A;
inline constexpr UINT WM_CLIP_OPEN_PLAYER = 0xA028;

// The selection frame's blue and the caret frame's grey.
inline constexpr QRgb kSelectionFrameColour = 0xFF3399FF;
inline constexpr QRgb kCaretFrameColour = 0xFF6E6E6E;
// The background of an empty thumbnail cell.
inline constexpr QRgb kCellGrey = 0xFF434343;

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
  // Repaints and forgets the hover highlight, if any.
  void ClearHighlight();
  // The play, favourite and label mark clicks on a tile, in that order; TRUE
  // at the first that takes the point.
  BOOL ClickMarks(QRect tile, INT index, QPoint point);
  void UpdateTooltip(INT index);

  // The right-click rule: selection and focus follow the clip under the point.
  void SelectForContextMenu(QPoint point, Qt::KeyboardModifiers modifiers);

  // The message shown over an empty list.
  std::wstring EmptyMessage() const;
  // The drawn pictures by clip index, emptied whenever the list, the sort,
  // the tile size or a clip's state changes.
  ThumbnailImageCache& Cache() { return cache_; }
  // Made on the first paint; tests make it early to hand in their own clock.
  CClipBadgePainter* Badges() { return badges_.get(); }
  void CreateBadgePainter();

  INT firstFullyVisible = -1;
  INT lastFullyVisible = -1;
  INT firstPartlyVisible = -1;
  INT lastPartlyVisible = -1;
  // The tooltip's clip, -1 when none is pending or shown.
  INT tooltipIndex = -1;
  // The clip under the cursor when it last moved without a button, or where the cursor was when the
  // list last changed; -1 when none.
  INT hotIndex = -1;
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
  Qt::KeyboardModifiers pressKeys_;
  // The clip of the last press on one; a deferred click forgets it when the release settles it.
  INT pressedIndex_ = -1;
  // The check sum of the clip at index, -1 outside the list.
  LONG CheckSumAt(int index) const;
  // The lowest index of the clip with the check sum, -1 when none has it.
  int IndexOfCheckSum(LONG checkSum) const;
  // After the list was replaced or sorted again and laid out: the clip under the cursor is found
  // again where the cursor is, the tooltip's clip waits for the next move, and the pressed clip is
  // found again by its check sum, taken with CheckSumAt (pressedIndex_) before the change.
  void ResetPointedClips(LONG pressedCheckSum);
  // Whether a clip is under the cursor anywhere on its tile; otherwise not while the cursor is
  // on the part HitTestClip reports as a button.
  virtual BOOL HotOverWholeTile() const { return FALSE; }

  // Repaints the tiles (the viewport).
  void Repaint() { viewport()->update(); }
  HWND ContentWindow();

  // The grid move of a navigation key, none for other keys.
  static std::optional<GridKey> GridKeyOf(int key);
  // A left press: false when a mark click took it whole; otherwise the press
  // point and state are kept for the band or drag that may follow.
  bool StartLeftPress(QPoint point);
  // Repaints and tells the main frame the selection may have changed.
  void EndLeftPress();
  // The selection rules of a press on clip index with the keys; a press that
  // only the release can settle is remembered.
  void PressClip(INT index, Qt::KeyboardModifiers keys);
  // Settles a remembered press and clears the selection for a click on empty space.
  void ReleaseButton(QPoint point);
  bool deferredClick_ = false;

  // Painting shared by the tile views.
  void EnsureTextFont();
  // With black frames a set label and the no-label mark are framed black, else grey.
  void DrawClipMarks(QPainter& painter, IYolClipInfo& clip, const ClipMarkRects& marks, bool blackFrames);
  void DrawBadges(QPainter& painter, QPoint origin, IYolClipInfo& clip);
  // "Waiting..." or the progress percent, and the clip moves to the front of the thumbnail queue.
  void DrawWaiting(QPainter& painter, const QRect& rect, INT index);
  void DrawEmptyMessage(QPainter& painter, const QRect& client);
  void DrawSelectionBand(QPainter& painter);
  QRect Scaled(QRect rect, float x, float y) const;
  QFont textFont_;
  ThumbnailImageCache cache_;

 private:
  GridState Grid();
  // The clip a move to the point makes hot, -1 when none.
  INT HotClipAt(QPoint point, BOOL wholeTile);
  void StopThreads();
  void StartThreads();
  void PostToContent(UINT message);
  void RepaintIfVisible(INT index);
  // Sets the bit on the clicked clip (and the selection when it is selected) in
  // the label or favourite word and writes the cache; false when a clip lacks its words.
  BOOL ToggleWord(INT index, bool favorite, DWORD bit, bool clearAll);

  std::unique_ptr<CClipBadgePainter> badges_;
  QTimer tooltipTimer_;
  QTimer highlightTimer_;
  int previousTotal_ = 0;
};
