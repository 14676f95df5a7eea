/*
 * Shows one month per block, each block exactly as high as the viewport, so block b starts at b
 * times that height in the scrolled document. ForVisibleBlocks and ForDaysWithClips supply the
 * rectangles for hit tests and band selection. A day counts as one unit: a run of consecutive clip
 * indexes whose first clip stands for it in hits and frames. paintEvent updates the visible range,
 * lastBlockFirstClip_ and titleWidthMax_, which key handling, the check sum lookup and the button
 * rectangle use afterwards.
 */
#include "YolFileBrowser/views/calendar/CClipCalendarMonthView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "YolFileBrowser/dialogs/CDlgMonthSelect.h"
#include "common/time/CivilDate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr QRgb kGridGrey = 0xFF434343;
constexpr QRgb kSundayRed = 0xFFFF5050;

// Pages of far-apart years can reach past what a scroll position holds.
int ScrollPosition(std::int64_t position) {
  // The clamp works on the 64-bit value, before the cast could cut it. A negative value, such as 0
  // - 800 when there are no blocks, becomes 0.
  return static_cast<int>(std::clamp<std::int64_t>(position, 0, std::numeric_limits<int>::max()));
}

// A calendar sheet: a white page with a red binding band and ruled days.
QImage CalendarSheet(int size) {
  QImage sheet(std::max(1, size), std::max(1, size), QImage::Format_ARGB32);
  sheet.fill(Qt::transparent);
  QPainter painter(&sheet);
  const int band = std::max(1, size / 4);
  painter.fillRect(0, 0, size, size, QColor(0xF0, 0xF0, 0xF0));
  painter.fillRect(0, 0, size, band, QColor::fromRgb(kSundayRed));
  painter.setPen(QColor(0x80, 0x80, 0x80));
  // The area under the band is split in thirds: size 40 has a band of 10, lines across at 20 and
  // 30 and lines down at 13 and 26.
  for (int k = 1; k < 3; ++k) {
    painter.drawLine(0, band + k * (size - band) / 3, size, band + k * (size - band) / 3);
    painter.drawLine(k * size / 3, band, k * size / 3, size);
  }
  return sheet;
}

}  // namespace

CClipCalendarMonthView::CClipCalendarMonthView(QWidget* parent) : CClipCalendarView(parent) {}

CalendarMonthGeometry CClipCalendarMonthView::MonthGeometry() { return {scaleX_, scaleY_, viewport()->size()}; }

int CClipCalendarMonthView::BlockCount() const { return HasGroups() ? static_cast<int>(doc_->monthCounts->size()) : 0; }

// Gives the month of block 0, from which the other blocks are counted with Plus(block); the month
// lists therefore need an entry for each month in between, with or without clips. When there is no
// dated first clip, the document's today is used, and January 2000 without a document.
CalendarMonth CClipCalendarMonthView::FirstMonth() const {
  if (HasGroups() && !doc_->monthFirstIndexes->empty())
    if (const std::optional<SYSTEMTIME> date = DateAt(doc_->monthFirstIndexes->front()))
      return CalendarMonth::Of(*date);
  return CalendarMonth::Of(doc_ ? doc_->today() : SYSTEMTIME{2000, 1, 0, 1, 0, 0, 0, 0});
}

// Sorts the block's clips into their days; the array has 32 slots so that the day number is the
// index, and slot 0 is not read by the day loops. The block must be below BlockCount(), since the
// month lists are indexed unchecked.
std::array<DayClips, 32> CClipCalendarMonthView::DaysOfBlock(int block) const {
  const int first = (*doc_->monthFirstIndexes)[static_cast<size_t>(block)];
  const int count = (*doc_->monthCounts)[static_cast<size_t>(block)];
  return ClipsByDay(FirstMonth().Plus(block), first, count, [this](int index) -> std::optional<int> {
    const std::optional<SYSTEMTIME> date = DateAt(index);
    if (!date) return std::nullopt;
    return civil::DayKey(date->wYear, date->wMonth, date->wDay);
  });
}

QRect CClipCalendarMonthView::GetHeaderButtonRect(const QRect& block) const {
  return CalendarMonthGeometry{scaleX_, scaleY_, block.size()}.Button(block, titleWidthMax_);
}

// Blocks are one viewport high, so at most two show. With height 800 and scroll 1000 the walk
// starts at block 1 with top -200, goes on to block 2 at 600 and ends at block 3, whose top is
// 1400. A height of 0 is refused first because it divides the scroll value.
template <typename Visit>
void CClipCalendarMonthView::ForVisibleBlocks(Visit visit) {
  const int height = viewport()->height();
  if (!HasGroups() || height <= 0) return;
  const int scroll = verticalScrollBar()->value();
  for (int block = scroll / height; block < BlockCount(); ++block) {
    const std::int64_t top = std::int64_t{block} * height - scroll;
    if (top >= height) break;
    visit(block, QRect(0, static_cast<int>(top), viewport()->width(), height));
  }
}

template <typename Visit>
void CClipCalendarMonthView::ForDaysWithClips(int block, const QRect& blockRect, Visit visit) {
  const CalendarMonthGeometry geometry = MonthGeometry();
  const QRect grid = geometry.Grid(blockRect);
  const CalendarMonth month = FirstMonth().Plus(block);
  const std::array<DayClips, 32> days = DaysOfBlock(block);
  for (int day = 1; day <= month.Days(); ++day)
    if (days[static_cast<size_t>(day)].count > 0)
      visit(geometry.DayCell(grid, month, day), days[static_cast<size_t>(day)]);
}

DayClips CClipCalendarMonthView::DayAt(QPoint point) {
  DayClips found;
  ForVisibleBlocks([&](int block, const QRect& blockRect) {
    ForDaysWithClips(block, blockRect, [&](const QRect& cell, const DayClips& day) {
      if (found.count == 0 && cell.contains(point)) found = day;
    });
  });
  return found;
}

INT CClipCalendarMonthView::HitTestClip(QPoint point, BOOL* onButton) {
  if (onButton) *onButton = FALSE;
  return DayAt(point).first;
}

std::set<INT> CClipCalendarMonthView::GetClipsInRect(QRect rect) {
  std::set<INT> found;
  ForVisibleBlocks([&](int block, const QRect& blockRect) {
    ForDaysWithClips(block, blockRect, [&](const QRect& cell, const DayClips& day) {
      // Touching a cell takes the whole day: first 12 and count 3 add 12, 13 and 14. Days in
      // blocks out of view are not reached.
      if (cell.intersects(rect))
        for (int i = day.first; i < day.first + day.count; ++i) found.insert(i);
    });
  });
  return found;
}

BOOL CClipCalendarMonthView::OnButtonClick(QPoint point) {
  std::optional<int> clicked;
  ForVisibleBlocks([&](int block, const QRect& blockRect) {
    if (!clicked && GetHeaderButtonRect(blockRect).contains(point)) clicked = block;
  });
  if (!clicked) return FALSE;
  const CalendarMonth first = FirstMonth();
  const SYSTEMTIME firstMonth{static_cast<WORD>(first.year), static_cast<WORD>(first.month), 0, 1, 0, 0, 0, 0};
  // The dialog runs after the walk over the blocks. The viewport height is read again once it
  // closes, so that the position fits a size changed meanwhile. Cancelling still returns TRUE, as
  // the click was on the button.
  CDlgMonthSelect dialog(firstMonth, BlockCount(), *clicked);
  if (dialog.DoModal() == IDOK) {
    verticalScrollBar()->setValue(ScrollPosition(std::int64_t{dialog.GetSelectedIndex()} * viewport()->height()));
    Repaint();
  }
  return TRUE;
}

BOOL CClipCalendarMonthView::OnButtonHover(QPoint point) {
  std::optional<QRect> button;
  ForVisibleBlocks([&](int, const QRect& blockRect) {
    const QRect rect = GetHeaderButtonRect(blockRect);
    if (!button && rect.contains(point)) button = rect;
  });
  if (button) {
    MoveHighlightRect(*button);
    return TRUE;
  }
  ClearHighlight();
  return FALSE;
}

void CClipCalendarMonthView::UpdateLayout() {
  const CalendarMonthGeometry geometry = MonthGeometry();
  const int client = geometry.client.height();
  const std::int64_t total = std::int64_t{client} * BlockCount();
  const int page = client - client % std::max(1, geometry.TileHeight());
  verticalScrollBar()->setRange(0, ScrollPosition(total - client));
  verticalScrollBar()->setPageStep(std::max(1, page));
  verticalScrollBar()->setSingleStep(std::max(1, page / 20));
}

LRESULT CClipCalendarMonthView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The day cells size the pictures, not the size setting.
  if (message == WM_THUMBNAIL_SIZE_CHANGED) return 0;
  return CClipCalendarView::OnMessage(message, wParam, lParam);
}

// Does not open the clip itself: it asks the content window to show it by check sum. An index out
// of range is ignored, so callers may pass a focus of -1.
void CClipCalendarMonthView::OpenClip(INT index) {
  if (!doc_ || index < 0 || static_cast<size_t>(index) >= doc_->clips->size()) return;
  const LONG checkSum = (*doc_->clips)[static_cast<size_t>(index)]->GetCheckSum();
  platform::ui::PostMessage(ContentWindow(), WM_SHOW_CALENDAR_CLIP, static_cast<WPARAM>(checkSum), 0);
}

bool CClipCalendarMonthView::OnGridKey(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (doc_) OpenClip(doc_->focusIndex);
    return true;
  }
  const std::optional<GridKey> gridKey = GridKeyOf(key);
  if (!gridKey) return false;
  // Without a document the index is -1, and the date must then be empty, because doc_ is used
  // below without another check. The key counts as handled even when the focused clip has no date.
  const std::optional<SYSTEMTIME> focused = DateAt(doc_ ? doc_->focusIndex : -1);
  if (!focused) return true;
  const int count = static_cast<int>(doc_->clips->size());
  std::optional<int> target;
  if (*gridKey == GridKey::Home)
    target = 0;
  else if (*gridKey == GridKey::End)
    target = count - 1;
  else
    target = FindDateKeyTarget(*gridKey, DateKeyTargetDay(*gridKey, *focused), count,
                               [this](int index) -> std::optional<std::int64_t> {
                                 const std::optional<SYSTEMTIME> date = DateAt(index);
                                 if (!date) return std::nullopt;
                                 return DayNumberOf(*date);
                               });
  if (!target) return true;
  const int next = std::clamp(*target, 0, count - 1);
  SelectForKey(next, modifiers);
  if (firstFullyVisible == -1 || lastFullyVisible == -1 || next < firstFullyVisible || next > lastFullyVisible) {
    // True for a target at or before the first fully visible clip, or the focus when none is, so
    // that ScrollToRow knows the direction.
    const bool nearTop = next <= (firstFullyVisible != -1 ? firstFullyVisible : doc_->focusIndex);
    int position = verticalScrollBar()->maximum();
    for (int block = 0; block < BlockCount(); ++block) {
      const int first = (*doc_->monthFirstIndexes)[static_cast<size_t>(block)];
      if (next < first || next >= first + (*doc_->monthCounts)[static_cast<size_t>(block)]) continue;
      const std::optional<SYSTEMTIME> date = DateAt(next);
      // Cells run in weeks of seven: with day 1 in cell 3, day 20 is in cell 22, so in row 22 / 7
      // = 3. Undated clips use row 0.
      const int row = date ? FirstMonth().Plus(block).CellOf(date->wDay) / 7 : 0;
      position = MonthGeometry().ScrollToRow(block, row, nearTop);
      break;
    }
    verticalScrollBar()->setValue(position);
  }
  FocusAfterKey(next);
  return true;
}

int CClipCalendarMonthView::GetTopClipCheckSum() const {
  if (firstPartlyVisible != -1) return CheckSumAt(firstPartlyVisible);
  if (firstFullyVisible != -1) return CheckSumAt(firstFullyVisible);
  // A visible month without clips registers no tile, so the first index of the last block drawn is
  // the fallback.
  return CheckSumAt(lastBlockFirstClip_);
}

int CClipCalendarMonthView::GetFocusedClipDate() const {
  if (const int checkSum = FocusedOrHotCheckSum(); checkSum != -1) return checkSum;
  return CheckSumAt(pressedIndex_);
}

void CClipCalendarMonthView::ShowMonth(int checkSum) {
  const int index = IndexOfCheckSum(checkSum);
  if (index == -1 || !HasGroups()) return;
  for (int block = 0; block < BlockCount(); ++block) {
    const int first = (*doc_->monthFirstIndexes)[static_cast<size_t>(block)];
    if (index >= first && index < first + (*doc_->monthCounts)[static_cast<size_t>(block)]) {
      verticalScrollBar()->setValue(ScrollPosition(std::int64_t{block} * viewport()->height()));
      return;
    }
  }
}

void CClipCalendarMonthView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    CClipCalendarView::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  if (!StartLeftPress(point)) return;
  const DayClips day = DayAt(point);
  band_ = day.count == 0;
  if (day.count == 0 || !doc_) return;
  PressDay(day, event->modifiers());
  EndLeftPress();
}

// Treats a press as one on all clips of the day. For clips 10 to 12, Shift with the anchor at 5
// selects 5 to 12, and with the anchor at 20 it selects 10 to 20. Shift alone replaces the
// selection and leaves anchor and focus, so that the next Shift press stretches from the same
// clip. With Control as well, the range is added, or just the day when the anchor is not selected,
// and the anchor moves to the day's first clip.
void CClipCalendarMonthView::PressDay(const DayClips& day, Qt::KeyboardModifiers keys) {
  const int first = day.first;
  const int last = day.first + day.count - 1;
  const int anchor = doc_->anchorIndex;
  const auto selectRange = [this](int from, int to) {
    for (int i = from; i <= to; ++i) doc_->selection.insert(i);
  };
  // From the anchor to the day's last clip, or from its first clip to the anchor.
  const auto selectFromAnchor = [&] {
    if (last > anchor)
      selectRange(anchor, last);
    else
      selectRange(first, anchor);
  };
  const bool shift = keys & Qt::ShiftModifier;
  const bool control = keys & Qt::ControlModifier;
  if (shift && control) {
    if (!doc_->selection.contains(anchor))
      selectRange(first, last);
    else
      selectFromAnchor();
    doc_->focusIndex = doc_->anchorIndex = first;
  } else if (shift) {
    doc_->selection.clear();
    selectFromAnchor();
  } else if (!control && !doc_->selection.contains(first)) {
    doc_->selection.clear();
    selectRange(first, last);
    doc_->focusIndex = doc_->anchorIndex = first;
  } else {
    // Control, or a press on a selected day: the release settles it.
    PressClip(first, keys);
    return;
  }
  pressKeys_ = keys;
  pressedIndex_ = first;
}

QRect CClipCalendarMonthView::DayNumberBox(const QRect& cell) {
  return MonthGeometry().DayNumberBox(cell, QFontMetrics(dayFont_).size(Qt::TextSingleLine, QStringLiteral("36")));
}

void CClipCalendarMonthView::EnsureFonts() {
  EnsureTextFont();
  if (titleFont_.family().isEmpty()) titleFont_ = ScaledFont(20);
  if (weekdayFont_.family().isEmpty()) weekdayFont_ = ScaledFont(12);
  if (dayFont_.family().isEmpty()) dayFont_ = ScaledFont(12);
  if (countFont_.family().isEmpty()) countFont_ = ScaledFont(12);
}

void CClipCalendarMonthView::paintEvent(QPaintEvent* event) {
  lastBlockFirstClip_ = -1;
  firstFullyVisible = lastFullyVisible = firstPartlyVisible = lastPartlyVisible = -1;
  EnsureFonts();
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  painter.fillRect(client, Qt::black);
  if (!HasGroups()) return;
  // Each visible block is walked even for a small repaint, because the walk also rebuilds the
  // visible range reset above.
  ForVisibleBlocks([&](int block, const QRect& blockRect) { DrawBlock(painter, event->rect(), block, blockRect); });
  DrawSelectionBand(painter);
  if (doc_->clips->empty()) DrawEmptyMessage(painter, client);
}

void CClipCalendarMonthView::DrawBlock(QPainter& painter, const QRect& paintRect, int block, const QRect& blockRect) {
  lastBlockFirstClip_ = (*doc_->monthFirstIndexes)[static_cast<size_t>(block)];
  const CalendarMonthGeometry geometry = MonthGeometry();
  const CalendarMonth month = FirstMonth().Plus(block);
  const QString title = QString::asprintf("%04d/%02d", month.year, month.month);
  painter.setFont(titleFont_);
  painter.setPen(Qt::white);
  painter.drawText(geometry.Title(blockRect), Qt::AlignCenter | Qt::TextSingleLine, title);
  // Has to come before the button rectangle, which uses it. The width only grows, with a fifth
  // added: a title of 100 pixels gives 120, and a narrower one later does not move the button.
  titleWidthMax_ = std::max(titleWidthMax_, painter.fontMetrics().horizontalAdvance(title) * 12 / 10);

  QRect button = GetHeaderButtonRect(blockRect);
  // The highlight is kept in document coordinates, so the scroll value is taken off before it is
  // compared with the block: y 1010 at scroll 1000 is 10.
  if (highlight.translated(0, -verticalScrollBar()->value()).intersects(blockRect)) button = Scaled(button, 2, 2);
  painter.drawImage(QRect(button.topLeft(), QSize(button.height(), button.height())), CalendarSheet(button.height()));

  painter.setFont(weekdayFont_);
  for (int weekday = 0; weekday < 7; ++weekday) {
    painter.setPen(weekday == 0 ? QColor::fromRgb(kSundayRed) : QColor(Qt::white));
    painter.drawText(geometry.WeekdayLabel(blockRect, weekday), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromWCharArray(WeekdayName(weekday)));
  }
  DrawDays(painter, paintRect, block, geometry.Grid(blockRect));
}

void CClipCalendarMonthView::DrawDays(QPainter& painter, const QRect& paintRect, int block, const QRect& grid) {
  const CalendarMonthGeometry geometry = MonthGeometry();
  painter.fillRect(grid, QColor::fromRgb(kGridGrey));
  const int lineWidth = std::max(1, static_cast<int>(scaleY_));
  painter.setPen(QPen(Qt::black, lineWidth));
  for (int k = 1; k <= 6; ++k)
    painter.drawLine(geometry.SeparatorX(grid, k), grid.top(), geometry.SeparatorX(grid, k), grid.bottom());
  for (int k = 1; k <= 5; ++k)
    painter.drawLine(grid.left(), geometry.SeparatorY(grid, k), grid.right(), geometry.SeparatorY(grid, k));

  const CalendarMonth month = FirstMonth().Plus(block);
  const std::array<DayClips, 32> days = DaysOfBlock(block);
  const QRect client = viewport()->rect();
  for (int day = 1; day <= month.Days(); ++day) {
    const QRect cell = geometry.DayCell(grid, month, day);
    const DayClips& clips = days[static_cast<size_t>(day)];
    if (clips.count > 0) {
      // Comes before the test against paintRect, so that the range does not depend on what is
      // repainted. Only the day's first clip is registered.
      RegisterVisibleTile(client, cell, clips.first);
      const QRect tile = CalendarMonthGeometry::TileIn(cell);
      // The last argument is a percentage from the tile's width: 200 pixels at scale 1 give 20000
      // / 400 = 50.
      if (tile.intersects(paintRect))
        DrawTilePicture(painter, tile, clips.first,
                        static_cast<int>(static_cast<float>(tile.width() * 100) / (400 * scaleY_)));
      if (clips.count > 1) {
        const QString text = QString::asprintf("%d clips", clips.count);
        const QSize size = QFontMetrics(countFont_).size(Qt::TextSingleLine, text);
        DrawBoxedText(painter, geometry.CountBadge(cell, size), text, countFont_, Qt::white);
      }
    }
    // Column 0 is Sunday, so cell 14 is red. The binary search needs holidayDates sorted
    // ascending, in the same key form as DayKey.
    const bool red = month.CellOf(day) % 7 == 0 ||
                     std::binary_search(doc_->holidayDates->begin(), doc_->holidayDates->end(), month.DayKey(day));
    DrawBoxedText(painter, DayNumberBox(cell), QString::number(day), dayFont_,
                  red ? QColor::fromRgb(kSundayRed) : QColor(Qt::white));
    // Drawn last so that picture and boxes do not cover the frame. Just the first clip is looked
    // at: with only clip 11 of 10 to 12 selected, the day has no selection frame.
    if (clips.count > 0 && (doc_->selection.contains(clips.first) || doc_->focusIndex == clips.first)) {
      const bool selected = doc_->selection.contains(clips.first);
      painter.setPen(QPen(QColor::fromRgb(selected ? kSelectionFrameColour : kCaretFrameColour), lineWidth));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(cell);
    }
  }
}
