/*
 * Carries clip identity across the re-sort that a calendar refresh brings, and applies key moves
 * to the document's selection, anchor and focus. A key first goes through SelectForKey, which
 * reads the old anchor, and FocusAfterKey then moves the focus, tells the main frame and repaints.
 * The drawing helpers work from the current settings and scale.
 */
#include "YolFileBrowser/views/calendar/CClipCalendarView.h"

#include <QMouseEvent>
#include <QPainter>

#include "YolFileBrowser/views/calendar/CalendarDates.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ui/MessageBridge.h"

void CClipCalendarView::RefreshClips() {
  if (!doc_) return;
  const CClipDoc::SavedSelection saved = doc_->SaveSelection();
  // Taken as a check sum before the sort, because the pressed index may name another clip
  // afterwards; ResetPointedClips gets it once the new layout stands.
  const LONG pressed = CheckSumAt(pressedIndex_);
  CClipIconView::RefreshClips();
  doc_->calendarGrouping = CClipDoc::kMonthsAscending;
  doc_->Sort(doc_->sortMode);
  doc_->RestoreSelection(saved);
  UpdateLayout();
  ResetPointedClips(pressed);
  Repaint();
}

void CClipCalendarView::wheelEvent(QWheelEvent* event) {
  CClipIconView::wheelEvent(event);
  // The content moved under the cursor: the clip under it changed.
  TrackMouse(event->buttons(), event->position().toPoint(), HotOverWholeTile());
}

void CClipCalendarView::SelectForKey(int target, Qt::KeyboardModifiers modifiers) {
  // Shift wins over Control and leaves the anchor in place, so repeated Shift keys grow or shrink
  // one range. With the anchor at 5 and a target of 2, clips 2 to 5 are selected.
  if (modifiers & Qt::ShiftModifier) {
    doc_->selection.clear();
    for (int i = std::min(doc_->anchorIndex, target); i <= std::max(doc_->anchorIndex, target); ++i)
      doc_->selection.insert(i);
  } else if (!(modifiers & Qt::ControlModifier)) {
    doc_->selection = {target};
    doc_->anchorIndex = target;
  }
}

void CClipCalendarView::FocusAfterKey(int target) {
  doc_->focusIndex = target;
  platform::ui::PostMessage(mainFrame_, WM_CLIP_SELECTION_CHANGED, 0, 0);
  Repaint();
}

std::optional<SYSTEMTIME> CClipCalendarView::DateAt(int index) const {
  // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
  if (!doc_ || index < 0 || static_cast<size_t>(index) >= doc_->clips->size()) return std::nullopt;
  return CalendarDateOf(*(*doc_->clips)[static_cast<size_t>(index)].Get());
}

int CClipCalendarView::FocusedOrHotCheckSum() const {
  if (!doc_) return -1;
  platform::ComPtr<IYolClipInfo> focused;
  if (SUCCEEDED(doc_->GetFocusedClip(&focused)) && focused) return focused->GetCheckSum();
  return CheckSumAt(hotIndex);
}

void CClipCalendarView::DrawTilePicture(QPainter& painter, const QRect& picture, int index, int badgePercent) {
  // Without settings the thumbnail is drawn and no badges follow.
  if (settings_ && settings_->GetClipThumbnailType() != 0)
    DrawTileStillImage(painter, picture, index);
  else
    DrawTileThumbnail(painter, picture, index);
  if (!settings_) return;
  if (!Badges()) CreateBadgePainter();
  IYolClipInfo& clip = *(*doc_->clips)[static_cast<size_t>(index)].Get();
  int slot = 0;
  if (settings_->GetDisplayClipIconBadge()) {
    Badges()->Draw3DBadge(painter, picture.topLeft(), clip, badgePercent, slot);
    Badges()->DrawMultiChannelBadge(painter, picture.topLeft(), clip, badgePercent, slot);
  }
  if (settings_->GetDisplayNewIconBadge()) Badges()->DrawNewBadge(painter, picture.topLeft(), clip, badgePercent);
  Badges()->DrawFlagBadge(painter, picture.topLeft(), clip, badgePercent);
}

void CClipCalendarView::DrawBoxedText(QPainter& painter, const QRect& box, const QString& text, const QFont& font,
                                      QColor colour) {
  painter.fillRect(box, QColor(0, 0, 0, 128));
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

QFont CClipCalendarView::ScaledFont(float points) {
  QFont font;
  // The scaled size is cut to a whole number: 9 points at 1.5 give 13.
  CreateScaledUIFont(GetWnd(), font, static_cast<int>(points * scaleX_), 400);
  return font;
}
