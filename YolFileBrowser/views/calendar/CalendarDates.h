#pragma once
// The calendar views' date arithmetic: which clips have a calendar day, the
// 7 x 6 grid of a month with weeks starting on Sunday, the clips of each day
// of a month, and the days the month view's date keys aim at.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "YolClipInfo.h"
#include "YolFileBrowser/views/ClipGrid.h"

// The recording date when it names a real day and time, as the sorter and
// the calendar groups read it; any other clip has no calendar day.
std::optional<SYSTEMTIME> CalendarDateOf(IYolClipInfo& clip);

// "Sun" to "Sat".
const wchar_t* WeekdayName(int weekday);

// A month as a number counted from year 0, so that stepping never loops.
struct CalendarMonth {
  int year = 0;
  int month = 1;

  static CalendarMonth Of(const SYSTEMTIME& date) { return {date.wYear, date.wMonth}; }
  CalendarMonth Plus(int months) const;
  int Days() const;
  // 0 Sunday to 6 Saturday.
  int FirstWeekday() const;
  // Day d's cell, 0 to 41, row-major in seven columns.
  int CellOf(int day) const { return FirstWeekday() + day - 1; }
  int DayKey(int day) const;
};

// The clips of one day of a month block: the first index and how many.
struct DayClips {
  int first = -1;
  int count = 0;
};

// The days 1 to 31 (index 0 unused) of a month over the clips
// [first, first + count) in date order; dayKeyOf gives a clip's day key,
// none for an undated clip, which no day counts.
std::array<DayClips, 32> ClipsByDay(const CalendarMonth& month, int first, int count,
                                    const std::function<std::optional<int>(int)>& dayKeyOf);

// The day number (days since 1970-01-01) a date key aims at from date:
// a day back or forward, a week back or forward, or the same day a month
// back or forward, a day the month lacks rolling into the next month.
std::int64_t DateKeyTargetDay(GridKey key, const SYSTEMTIME& from);
std::int64_t DayNumberOf(const SYSTEMTIME& date);

// The clip a date key lands on, searching the clips in list order; none
// when the focus stays or the walk meets a clip without a day.
std::optional<int> FindDateKeyTarget(GridKey key, std::int64_t targetDay, int clipCount,
                                     const std::function<std::optional<std::int64_t>(int)>& dayOf);
