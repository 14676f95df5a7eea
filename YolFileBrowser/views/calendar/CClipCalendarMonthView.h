#pragma once
// The calendar month view: a page per month from the earliest to the latest
// dated clip, each a 7 x 6 grid of days showing the day's first clip with
// the number of clips, the day number (red on Sundays and holidays) and the
// selection frame. The calendar button beside each title chooses a month's
// page. Days are selected whole; the date keys move by day, week and month;
// a double click or Enter asks the content window to show the day's clip.
// UI thread only.

#include <QFont>
#include <optional>

#include "YolFileBrowser/views/calendar/CClipCalendarView.h"
#include "YolFileBrowser/views/calendar/CalendarMonthGeometry.h"

// To the content window: show the clip (wParam its check sum) in the day or calendar report view.
inline constexpr UINT WM_SHOW_CALENDAR_CLIP = 0xA026;

class CClipCalendarMonthView : public CClipCalendarView {
 public:
  explicit CClipCalendarMonthView(QWidget* parent = nullptr);

  BOOL OnButtonClick(QPoint point) override;
  BOOL OnButtonHover(QPoint point) override;
  // Every clip of every day whose cell meets the rectangle.
  std::set<INT> GetClipsInRect(QRect rect) override;
  // The first clip of the day under the point; onButton is always FALSE.
  INT HitTestClip(QPoint point, BOOL* onButton = nullptr) override;
  int GetColumnCount() override { return 7; }
  int GetTileWidth() override { return MonthGeometry().TileWidth(); }
  int GetTileHeight() override { return MonthGeometry().TileHeight(); }
  void UpdateLayout() override;
  bool OnGridKey(int key, Qt::KeyboardModifiers modifiers) override;
  void OpenClip(INT index) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The check sum of the top visible day's first clip of the last paint,
  // else of the last painted month's first clip; -1 when none.
  int GetTopClipCheckSum() const;
  // The check sum of the focused clip, else of the clip under the cursor,
  // else of the first clip of the day last pressed; -1 when none.
  int GetFocusedClipDate() const;
  // Scrolls to the month of the clip with the check sum; nothing when no dated clip has it.
  void ShowMonth(int checkSum);

  CalendarMonthGeometry MonthGeometry();
  // The month of block 0: the first dated clip's, else the current one.
  CalendarMonth FirstMonth() const;
  int BlockCount() const;
  // The calendar button of a block given in client coordinates.
  QRect GetHeaderButtonRect(const QRect& block) const;
  // The box behind a day cell's number, sized by the day font of the first paint.
  QRect DayNumberBox(const QRect& cell);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool HasGroups() const { return doc_ && doc_->monthCounts && doc_->monthFirstIndexes; }
  // The clips of each day of block k.
  std::array<DayClips, 32> DaysOfBlock(int block) const;
  // Calls visit(block, block rectangle in client coordinates) for the blocks in view.
  template <typename Visit>
  void ForVisibleBlocks(Visit visit);
  // Calls visit(day cell in client coordinates, its clips) for every day of the block that has clips.
  template <typename Visit>
  void ForDaysWithClips(int block, const QRect& blockRect, Visit visit);
  DayClips DayAt(QPoint point);
  void PressDay(const DayClips& day, Qt::KeyboardModifiers keys);
  void DrawBlock(QPainter& painter, const QRect& paintRect, int block, const QRect& blockRect);
  void DrawDays(QPainter& painter, const QRect& paintRect, int block, const QRect& grid);
  void EnsureFonts();

  QFont titleFont_;
  QFont weekdayFont_;
  QFont dayFont_;
  QFont countFont_;
  int titleWidthMax_ = 0;
  int lastBlockFirstClip_ = -1;
};
