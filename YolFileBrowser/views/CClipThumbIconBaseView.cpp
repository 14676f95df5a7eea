/*
 * Holds the behaviour that the grid-like clip views share: layout and scroll range, keyboard and
 * mouse selection, mark clicks, the hover highlight, the tooltip and the messages from worker
 * threads and settings. A derived view supplies the geometry, hit testing and painting, and calls
 * StartLeftPress, PressClip and EndLeftPress from its own press handler; moves and the release are
 * handled here. Indices point into the document's current list, so a change of list or order
 * clears the image cache, restores the selection and finds the pressed clip again by its check
 * sum. Press point and highlight are kept in document coordinates so that they scroll with the
 * clips.
 */
#include "YolFileBrowser/views/CClipThumbIconBaseView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/views/ClipViewMessages.h"
#include "YolFileBrowser/views/ClipWordUpdate.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr auto kTooltipDelay = std::chrono::milliseconds(1500);
constexpr auto kHighlightCheck = std::chrono::milliseconds(200);

}  // namespace

// Mouse tracking delivers moves while no button is down; without it neither the hover highlight
// nor the tooltip would follow the mouse.
CClipThumbIconBaseView::CClipThumbIconBaseView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  tooltipTimer_.setSingleShot(true);
  QObject::connect(&tooltipTimer_, &QTimer::timeout, [this] {
    // Checked again when the timer fires, as the mouse may have left the clip during the delay.
    if (doc_ && tooltipIndex != -1)
      QToolTip::showText(QCursor::pos(), QString::fromStdWString(doc_->tooltipText), this);
  });
  QObject::connect(&highlightTimer_, &QTimer::timeout, [this] {
    const QRect client = highlight.translated(0, -verticalScrollBar()->value());
    // The highlight stays while the cursor is on it. The cursor is polled because no move event
    // arrives here once it has left the viewport.
    if (highlight.isEmpty() || client.contains(viewport()->mapFromGlobal(QCursor::pos()))) return;
    viewport()->update(client);
    highlight = QRect();
    highlightTimer_.stop();
  });
}

// The worker threads end before the cache and timers of this class are destroyed.
CClipThumbIconBaseView::~CClipThumbIconBaseView() { StopThreads(); }

// A snapshot for key navigation and scrolling. The tile height is at least 1 so that it can be
// divided by.
GridState CClipThumbIconBaseView::Grid() {
  return {doc_ ? static_cast<int>(doc_->clips->size()) : 0, GetColumnCount(), std::max(1, GetTileHeight()),
          viewport()->height(), verticalScrollBar()->value()};
}

HWND CClipThumbIconBaseView::ContentWindow() { return platform::ui::HandleOf(parentWidget()); }

void CClipThumbIconBaseView::PostToContent(UINT message) { platform::ui::PostMessage(ContentWindow(), message, 0, 0); }

void CClipThumbIconBaseView::StopThreads() {
  StopCheckThumbnailThread();
  StopAnalysisPluginThread();
}

void CClipThumbIconBaseView::StartThreads() {
  StartCheckThumbnailThread();
  StartAnalysisPluginThread();
}

// Recomputes the scroll range from the clip count and tile size. Call it after a change to either,
// or to the viewport.
void CClipThumbIconBaseView::UpdateLayout() {
  const int columns = GetColumnCount();
  if (columns == 0 || !doc_) {
    verticalScrollBar()->setRange(0, 0);
    return;
  }
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The width of a visible scroll bar is added back, so the layout starts from the full width
  // whether or not the bar is shown now.
  const GridLayout layout = LayoutGrid(static_cast<int>(doc_->clips->size()), columns, std::max(1, GetTileHeight()),
                                       viewport()->width() + (verticalScrollBar()->isVisible() ? scrollBar : 0),
                                       viewport()->height(), scrollBar);
  // The range ends where the last line meets the bottom: a total of 1000 in a viewport of 600
  // scrolls from 0 to 400.
  verticalScrollBar()->setRange(0, std::max(0, layout.height - viewport()->height()));
  verticalScrollBar()->setPageStep(layout.pageHeight);
  verticalScrollBar()->setSingleStep(std::max(1, layout.lineHeight));
  const bool needed = layout.height >= viewport()->height();
  const bool before = previousTotal_ >= viewport()->height();
  // Stored before the second pass, which compares against it. If the total goes from 500 to 700 in
  // a viewport of 600, the first pass sees a change; the second, finding 700 again, sees none and
  // the recursion ends.
  previousTotal_ = layout.height;
  // The scroll bar came or went: the width changed, so lay out once more.
  if (needed != before) UpdateLayout();
}

void CClipThumbIconBaseView::RefreshClips() {
  setFocus();
  StopThreads();
  StartThreads();
  if (!doc_) return;
  // Selection and pressed clip are recorded before Sort, as their indices mean other clips
  // afterwards.
  const CClipDoc::SavedSelection saved = doc_->SaveSelection();
  const LONG pressed = CheckSumAt(pressedIndex_);
  cache_.Clear();
  RecalcColumns();
  doc_->calendarGrouping = CClipDoc::kNoGrouping;
  doc_->Sort(doc_->sortMode);
  doc_->RestoreSelection(saved);
  ResetPointedClips(pressed);
  Repaint();
}

// Replaces the list while the worker threads are stopped. With scrollToTop the old selection is
// not carried over; otherwise it is saved and restored around the change. The document must
// already be set.
void CClipThumbIconBaseView::SetClipDoc(std::shared_ptr<ClipList> clips, BOOL scrollToTop) {
  StopThreads();
  cache_.Clear();
  // Has to be read from the old list, before SetClipList replaces it.
  const LONG pressed = CheckSumAt(pressedIndex_);
  if (scrollToTop) {
    doc_->SetClipList(std::move(clips));
    verticalScrollBar()->setValue(0);
  } else {
    const CClipDoc::SavedSelection saved = doc_->SaveSelection();
    doc_->SetClipList(std::move(clips));
    doc_->RestoreSelection(saved);
  }
  // Before ResetPointedClips, because a shorter list can move the scroll position and with it the
  // clip under the cursor.
  UpdateLayout();
  ResetPointedClips(pressed);
  StartThreads();
  Repaint();
}

// Identifies a clip across a change of list or order; -1 stands for no clip.
LONG CClipThumbIconBaseView::CheckSumAt(int index) const {
  if (!doc_ || index < 0 || static_cast<size_t>(index) >= doc_->clips->size()) return -1;
  return (*doc_->clips)[static_cast<size_t>(index)]->GetCheckSum();
}

// If several clips have the same check sum, the first in the list is taken.
int CClipThumbIconBaseView::IndexOfCheckSum(LONG checkSum) const {
  if (!doc_) return -1;
  const auto found = std::find_if(doc_->clips->begin(), doc_->clips->end(),
                                  [checkSum](const auto& clip) { return clip->GetCheckSum() == checkSum; });
  return found == doc_->clips->end() ? -1 : static_cast<int>(found - doc_->clips->begin());
}

// Puts the hot, tooltip and pressed indices right after the list or its order changed. The hot
// clip is looked up from the real cursor position, since no mouse move need follow the change.
void CClipThumbIconBaseView::ResetPointedClips(LONG pressedCheckSum) {
  const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
  hotIndex = isVisible() && viewport()->rect().contains(cursor) ? HotClipAt(cursor, HotOverWholeTile()) : -1;
  if (tooltipIndex != -1) {
    tooltipTimer_.stop();
    QToolTip::hideText();
    doc_->tooltipText.clear();
    tooltipIndex = -1;
  }
  pressedIndex_ = pressedCheckSum == -1 ? -1 : IndexOfCheckSum(pressedCheckSum);
  // A click the release was to settle has lost its clip.
  if (pressedIndex_ == -1) deferredClick_ = false;
}

// The clip is matched by pointer, so it must be the very object in the list. Dropping its cached
// picture makes the next paint fetch it again.
HRESULT CClipThumbIconBaseView::UpdateClipStatus(IYolClipInfo* clip) {
  if (!doc_) return E_FAIL;
  const auto found = std::find_if(doc_->clips->begin(), doc_->clips->end(),
                                  [clip](const auto& listed) { return listed.Get() == clip; });
  if (found == doc_->clips->end()) return E_FAIL;
  cache_.Remove(static_cast<int>(found - doc_->clips->begin()));
  Repaint();
  return S_OK;
}

// The clip is finished, so the progress display is reset before the repaint.
INT CClipThumbIconBaseView::OnClipItemUpdated(INT index) {
  progressIndex = -1;
  progressPercent = 0;
  RepaintIfVisible(index);
  return 0;
}

// Uses the range recorded by the last paint. With clips 8 to 19 in view, news about clip 25 causes
// no repaint.
void CClipThumbIconBaseView::RepaintIfVisible(INT index) {
  if (firstPartlyVisible != -1 && lastPartlyVisible != -1 && index >= firstPartlyVisible && index <= lastPartlyVisible)
    Repaint();
}

// Must be called in ascending index order after the four bounds were set to -1: the first bounds
// keep the first match, the last bounds are overwritten by later ones. QRect::bottom() is the last
// row inside, hence the + 1: top -50 and height 200 give 149, a real edge of 150, so the tile is
// partly but not fully visible.
int CClipThumbIconBaseView::RegisterVisibleTile(QRect client, QRect tile, INT index) {
  if (firstPartlyVisible == -1 && tile.bottom() + 1 > 0) firstPartlyVisible = index;
  if (tile.top() >= 0 && tile.bottom() + 1 <= client.bottom() + 1) {
    if (firstFullyVisible == -1) firstFullyVisible = index;
    lastFullyVisible = index;
  }
  if (tile.top() < client.bottom() + 1) lastPartlyVisible = index;
  return client.bottom() + 1;
}

// Returns true when the key is used up, even if the caret cannot move; false lets the scroll area
// handle it.
bool CClipThumbIconBaseView::OnGridKey(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (doc_) OpenClip(doc_->focusIndex);
    return true;
  }
  const auto gridKey = GridKeyOf(key);
  if (!gridKey || !doc_) return false;
  const GridState grid = Grid();
  const auto next = NavigateGrid(*gridKey, doc_->focusIndex, grid);
  if (!next) return true;
  // Shift selects from the fixed anchor to the new caret: anchor 3 and next 6 give 3 to 6. Control
  // moves the caret alone, and no modifier moves selection, anchor and caret together.
  if (modifiers & Qt::ShiftModifier) {
    doc_->selection.clear();
    for (int i = std::min(doc_->anchorIndex, *next); i <= std::max(doc_->anchorIndex, *next); ++i)
      doc_->selection.insert(i);
  } else if (!(modifiers & Qt::ControlModifier)) {
    doc_->selection = {*next};
    doc_->anchorIndex = *next;
  }
  if (const auto scroll = ScrollToShow(*next, grid)) verticalScrollBar()->setValue(*scroll);
  doc_->focusIndex = *next;
  platform::ui::PostMessage(mainFrame_, WM_CLIP_SELECTION_CHANGED, 0, 0);
  Repaint();
  return true;
}

// The posted messages carry no index. An index of -1, as from a double click beside the clips,
// does nothing, and so does a setting other than 0, 1 or 2.
void CClipThumbIconBaseView::OpenClip(INT index) {
  if (index == -1 || !settings_) return;
  switch (settings_->GetDblClickType()) {
    case 0:
      PostToContent(WM_CLIP_OPEN_PLAYER);
      break;
    case 1:
      PostToContent(WM_CLIP_COPY);
      break;
    case 2:
      PostToContent(WM_CLIP_OPEN_FOLDER);
      break;
    default:
      break;
  }
}

// With 2, 3 and 4 selected, a right click on 3 keeps all three for the menu, while one on 7
// selects just 7 and one beside the clips clears the selection. Control without Shift leaves
// selection, caret and anchor as they are.
void CClipThumbIconBaseView::SelectForContextMenu(QPoint point, Qt::KeyboardModifiers modifiers) {
  const INT index = HitTestClip(point);
  const bool keep = (modifiers & Qt::ControlModifier) && !(modifiers & Qt::ShiftModifier);
  if (!keep && doc_) {
    if (index == -1)
      doc_->selection.clear();
    else if (!doc_->selection.contains(index))
      doc_->selection = {index};
    if (index != -1) doc_->focusIndex = doc_->anchorIndex = index;
  }
  Repaint();
}

BOOL CClipThumbIconBaseView::ClickPlayMark(QPoint tileOrigin, INT index, QPoint point) {
  if (!GetPlayMarkRect(tileOrigin).contains(point)) return FALSE;
  // Selected before posting, because the message does not say which clip was clicked.
  doc_->selection = {index};
  doc_->focusIndex = index;
  PostToContent(WM_CLIP_OPEN_PLAYER);
  return TRUE;
}

BOOL CClipThumbIconBaseView::ToggleWord(INT index, bool favorite, DWORD bit, bool clearAll) {
  const auto clicked = (*doc_->clips)[static_cast<size_t>(index)];
  ClipList clips = {clicked};
  // The rest of the selection joins in only if the clicked clip belongs to it; a click on an
  // unselected clip changes that clip alone.
  if (doc_->selection.contains(index))
    for (const auto& clip : doc_->GetSelectedClips())
      if (clip != clicked) clips.push_back(clip);
  // The clicked clip's state decides for all of them.
  const bool set = !AllHaveBits({clicked}, favorite ? ClipWord::Special : ClipWord::Label, bit);
  if (!ApplyWordChange(clips, {favorite ? ClipWord::Special : ClipWord::Label, bit, set, clearAll}, log_)) return FALSE;
  doc_->focusIndex = index;
  return TRUE;
}

BOOL CClipThumbIconBaseView::ClickFavoriteMark(QRect tile, INT index, QPoint point) {
  // FALSE leaves the click to the caller, which then treats it as a press on the clip itself.
  if (!doc_ || !ClipsHaveWords({(*doc_->clips)[static_cast<size_t>(index)]})) return FALSE;
  if (!GetFavoriteMarkRect(tile).contains(point)) return FALSE;
  return ToggleWord(index, true, kFavoriteBit, false);
}

BOOL CClipThumbIconBaseView::ClickLabelMark(QRect tile, INT index, QPoint point) {
  if (!doc_ || !ClipsHaveWords({(*doc_->clips)[static_cast<size_t>(index)]})) return FALSE;
  for (int mark = 0; mark < CBrowserSetting::kLabelCount; ++mark)
    if (GetLabelMarkRect(tile, mark).contains(point)) return ToggleWord(index, false, 0x80000000u >> mark, false);
  // The box after the last label is the no-label box.
  if (GetLabelMarkRect(tile, CBrowserSetting::kLabelCount).contains(point))
    return ToggleWord(index, false, 0xFFFFFFFF, true);
  return FALSE;
}

// Takes viewport coordinates and stores document coordinates: y 40 at scroll 300 is kept as 340.
void CClipThumbIconBaseView::MoveHighlightRect(QRect rect) {
  const int y = verticalScrollBar()->value();
  const QRect old = highlight.translated(0, -y);
  // Mouse moves within the same mark end here and cause no repaint.
  if (old == rect) return;
  if (!old.isEmpty()) viewport()->update(old.adjusted(-4, -4, 4, 4));
  highlight = rect.translated(0, y);
  const int dx = static_cast<int>(2 * scaleX_);
  const int dy = static_cast<int>(2 * scaleY_);
  viewport()->update(rect.adjusted(-dx, -dy, dx, dy));
  if (!highlightTimer_.isActive()) highlightTimer_.start(kHighlightCheck);
}

void CClipThumbIconBaseView::ClearHighlight() {
  if (highlight.isEmpty()) return;
  viewport()->update(Scaled(highlight.translated(0, -verticalScrollBar()->value()), 2, 2));
  highlight = QRect();
}

// The marks are tried in turn and the first that takes the click ends the search, so one click
// triggers at most one of them.
BOOL CClipThumbIconBaseView::ClickMarks(QRect tile, INT index, QPoint point) {
  return ClickPlayMark(tile.topLeft(), index, point) || ClickFavoriteMark(tile, index, point) ||
                 ClickLabelMark(tile, index, point)
             ? TRUE
             : FALSE;
}

void CClipThumbIconBaseView::UpdateTooltip(INT index) {
  // Moves within the same clip return here; otherwise each would restart the delay and the tooltip
  // would not appear while the mouse moves.
  if (!settings_ || !settings_->GetDisplayClipInfoTooltip() || index == tooltipIndex || !doc_) return;
  if (index == -1) {
    QToolTip::hideText();
    doc_->tooltipText.clear();
  } else {
    tooltipTimer_.start(kTooltipDelay);
    doc_->tooltipText = doc_->BuildTooltipText(*(*doc_->clips)[static_cast<size_t>(index)].Get());
  }
  tooltipIndex = index;
}

// With wholeTile the entire clip area counts as hot. Without it, a point that HitTestClip reports
// as on the image gives -1, so the clip is hot just outside its image.
INT CClipThumbIconBaseView::HotClipAt(QPoint point, BOOL wholeTile) {
  BOOL onButton = FALSE;
  const INT hot = HitTestClip(point, wholeTile ? nullptr : &onButton);
  return onButton ? -1 : hot;
}

void CClipThumbIconBaseView::TrackMouse(Qt::MouseButtons buttons, QPoint point, BOOL wholeTile) {
  OnButtonHover(point);
  if (!pressed_) {
    hotIndex = HotClipAt(point, wholeTile);
    UpdateTooltip(hotIndex);
    return;
  }
  const int y = verticalScrollBar()->value();
  // The stored press point is converted back to the viewport, so a tiny jitter event at the same
  // spot starts neither drag nor band.
  if (point == QPoint(pressPoint_.x(), pressPoint_.y() - y) || !(buttons & Qt::LeftButton)) return;
  if (!band_) {
    // Cleared first, so that later moves do not start a second drag for the same press.
    pressed_ = false;
    // Clips without a picture to drag are not dragged.
    (void)BeginClipDrag();
    return;
  }
  // The band's start is fixed to the document: pressed at y 100 with scroll 200 it is kept as 300,
  // and after scrolling to 260 the band begins at viewport y 40.
  const QRect band = QRect(QPoint(pressPoint_.x(), pressPoint_.y() - y), point).normalized();
  // The band replaces the selection on each move, so clips it no longer touches are deselected
  // again.
  doc_->selection = GetClipsInRect(band);
  if (point.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (point.y() > viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  Repaint();
}

LRESULT CClipThumbIconBaseView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLIP_SORT_CHANGED: {
      // Saved before sorting, while the indices still fit the old order; the threads stay stopped
      // until the new order is complete.
      const CClipDoc::SavedSelection saved = doc_->SaveSelection();
      const LONG pressed = CheckSumAt(pressedIndex_);
      StopThreads();
      cache_.Clear();
      doc_->Sort(static_cast<ClipSortMode>(wParam));
      doc_->RestoreSelection(saved);
      ResetPointedClips(pressed);
      Repaint();
      platform::ui::PostMessage(mainFrame_, WM_CLIP_SELECTION_CHANGED, 0, 0);
      StartThreads();
      return 0;
    }
    case WM_THUMBNAIL_SIZE_CHANGED: {
      cache_.Clear();
      // Read before UpdateLayout, which may change the position by setting a smaller range.
      const std::int64_t y = verticalScrollBar()->value();
      const std::int64_t oldTotal = previousTotal_;
      UpdateLayout();
      // Keeps the relative position: y 300 of an old total of 1000 becomes 300 * 2000 / 1000 = 600
      // when the total grows to 2000. The product is formed in 64 bits so that long lists do not
      // overflow it, and an old total of 0 is left out as it cannot be divided by.
      if (oldTotal != 0)
        verticalScrollBar()->setValue(
            previousTotal_ < viewport()->height() ? 0 : static_cast<int>(y * previousTotal_ / oldTotal));
      RecalcColumns();
      Repaint();
      return 0;
    }
    case WM_CLIP_THUMBNAIL_PROGRESS:
      progressIndex = static_cast<INT>(wParam);
      progressPercent = static_cast<INT>(lParam);
      RepaintIfVisible(progressIndex);
      return 0;
    case WM_CLIP_ITEM_UPDATED:
      return OnClipItemUpdated(static_cast<INT>(wParam));
    case WM_COMMAND: {
      // 0 means the command was handled here, 1 that it is not a shared command.
      return RunCommand(static_cast<UINT>(wParam)) ? 0 : 1;
    }
    default:
      return 0;
  }
}

void CClipThumbIconBaseView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  // Pictures cached before the view was hidden may have another size or content by now.
  cache_.Clear();
  UpdateLayout();
}

void CClipThumbIconBaseView::hideEvent(QHideEvent* event) {
  QAbstractScrollArea::hideEvent(event);
  // Showing the view does not start the threads again; RefreshClips, SetClipDoc and a change of
  // sort order do.
  StopThreads();
}

void CClipThumbIconBaseView::keyPressEvent(QKeyEvent* event) {
  if (!OnGridKey(event->key(), event->modifiers())) QAbstractScrollArea::keyPressEvent(event);
}

void CClipThumbIconBaseView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // Selects on the press, before a context menu is shown, so the menu finds the right clips.
    SelectForContextMenu(event->position().toPoint(), event->modifiers());
    return;
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void CClipThumbIconBaseView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && doc_)
    ReleaseButton(event->position().toPoint());
  else
    QAbstractScrollArea::mouseReleaseEvent(event);
}

std::optional<GridKey> CClipThumbIconBaseView::GridKeyOf(int key) {
  switch (key) {
    case Qt::Key_PageUp:
      return GridKey::PageUp;
    case Qt::Key_PageDown:
      return GridKey::PageDown;
    case Qt::Key_End:
      return GridKey::End;
    case Qt::Key_Home:
      return GridKey::Home;
    case Qt::Key_Left:
      return GridKey::Left;
    case Qt::Key_Up:
      return GridKey::Up;
    case Qt::Key_Right:
      return GridKey::Right;
    case Qt::Key_Down:
      return GridKey::Down;
    default:
      return std::nullopt;
  }
}

// The marks come before selection and drag. On false the click is already dealt with and the
// caller must stop.
bool CClipThumbIconBaseView::StartLeftPress(QPoint point) {
  if (OnButtonClick(point)) {
    Repaint();
    return false;
  }
  pressPoint_ = QPoint(point.x(), point.y() + verticalScrollBar()->value());
  pressed_ = true;
  return true;
}

void CClipThumbIconBaseView::EndLeftPress() {
  Repaint();
  platform::ui::PostMessage(mainFrame_, WM_CLIP_SELECTION_CHANGED, 0, 0);
}

// Applies a press to the selection according to the modifier keys, and notes clip and keys for the
// release.
void CClipThumbIconBaseView::PressClip(INT index, Qt::KeyboardModifiers keys) {
  const auto selectBetween = [this](INT from, INT to) {
    for (INT i = std::min(from, to); i <= std::max(from, to); ++i) doc_->selection.insert(i);
  };
  if ((keys & Qt::ShiftModifier) && (keys & Qt::ControlModifier)) {
    // Control and Shift add the range from the anchor to what is selected; if the anchor is not
    // selected, just the clicked clip is added.
    if (!doc_->selection.contains(doc_->anchorIndex))
      doc_->selection.insert(index);
    else
      selectBetween(doc_->anchorIndex, index);
    doc_->focusIndex = doc_->anchorIndex = index;
  } else if (keys & Qt::ShiftModifier) {
    // Shift alone replaces the selection by the range and keeps the anchor, so a further Shift
    // click extends from the same clip.
    doc_->selection.clear();
    selectBetween(doc_->anchorIndex, index);
  } else if ((keys & Qt::ControlModifier) || doc_->selection.contains(index)) {
    // Settled in ReleaseButton: changing the selection now would break it up before a drag of all
    // selected clips could begin.
    deferredClick_ = true;
  } else {
    doc_->selection = {index};
    doc_->focusIndex = doc_->anchorIndex = index;
  }
  pressKeys_ = keys;
  pressedIndex_ = index;
}

void CClipThumbIconBaseView::ReleaseButton(QPoint point) {
  pressed_ = false;
  band_ = false;
  if (deferredClick_) {
    // Control toggles the pressed clip; a plain click on one of several selected clips reduces the
    // selection to that one.
    if (pressKeys_ & Qt::ControlModifier)
      doc_->ToggleSelection(pressedIndex_);
    else
      doc_->selection = {pressedIndex_};
    doc_->focusIndex = doc_->anchorIndex = pressedIndex_;
    pressKeys_ = {};
    pressedIndex_ = -1;
    deferredClick_ = false;
  }
  // A click beside the clips clears the selection if the mouse has not moved since the press. A
  // band ends at another point and keeps what it selected.
  if (HitTestClip(point) == -1 && QPoint(point.x(), point.y() + verticalScrollBar()->value()) == pressPoint_)
    doc_->selection.clear();
  Repaint();
  platform::ui::PostMessage(mainFrame_, WM_CLIP_SELECTION_CHANGED, 0, 0);
}

void CClipThumbIconBaseView::mouseMoveEvent(QMouseEvent* event) {
  TrackMouse(event->buttons(), event->position().toPoint(), HotOverWholeTile());
}

// Qt reports the second of two quick presses as a double click, so the marks are tested here as
// well; otherwise fast clicking on a label would lose every other click.
void CClipThumbIconBaseView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (OnButtonClick(point))
    Repaint();
  else
    OpenClip(HitTestClip(point));
}

void CClipThumbIconBaseView::contextMenuEvent(QContextMenuEvent*) { ShowEmptyAreaMenu(); }

// Repaints the whole view instead of shifting its pixels, since painting places the tiles from the
// scroll bar value.
void CClipThumbIconBaseView::scrollContentsBy(int, int) {
  platform::ui::PostMessage(mainFrame_, WM_USER_ACTIVITY, 0, 0);
  Repaint();
}
