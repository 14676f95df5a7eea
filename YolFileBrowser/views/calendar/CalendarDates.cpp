/*
 * Supplies the date arithmetic for calendar layout and date keys. ClipsByDay splits a month's run
 * of clips into days, while a date key takes two steps: DateKeyTargetDay turns it into a day
 * number and FindDateKeyTarget looks for a clip near that day. Both searches read the clips
 * through a callback and rely on ascending dates.
 */
#include "YolFileBrowser/views/calendar/CalendarDates.h"

#include "common/time/CivilDate.h"

namespace {

// Forward keys take the first clip on or after the day, the others the last day up to it.
bool IsForwardDateKey(GridKey key) { return key == GridKey::Right || key == GridKey::Down || key == GridKey::PageDown; }

}  // namespace

std::optional<SYSTEMTIME> CalendarDateOf(IYolClipInfo& clip) {
  SYSTEMTIME date{};
  if (FAILED(clip.GetRecordDate(&date)) || !civil::IsRecordedDate(date)) return std::nullopt;
  return date;
}

const wchar_t* WeekdayName(int weekday) {
  static const wchar_t* const kNames[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
  // The remainder lets 7 stand for Sunday again; the weekday must not be negative.
  return kNames[weekday % 7];
}

CalendarMonth CalendarMonth::Plus(int months) const {
  const int number = year * 12 + (month - 1) + months;
  // Division in C++ rounds towards zero, so negative numbers need the shift by 11 to round down.
  // January 2024 less one month is 24287, which gives year 2023 and month 11 + 1 = 12.
  const int floorYear = number >= 0 ? number / 12 : (number - 11) / 12;
  return {floorYear, number - floorYear * 12 + 1};
}

int CalendarMonth::Days() const { return civil::DaysInMonth(year, month); }

int CalendarMonth::FirstWeekday() const { return civil::WeekdayOf(year, month, 1); }

int CalendarMonth::DayKey(int day) const { return civil::DayKey(year, month, day); }

std::array<DayClips, 32> ClipsByDay(const CalendarMonth& month, int first, int count,
                                    const std::function<std::optional<int>(int)>& dayKeyOf) {
  std::array<DayClips, 32> days{};
  // One cursor runs through all days, so each clip is counted at most once.
  int cursor = first;
  for (int day = 1; day <= month.Days(); ++day) {
    const int key = month.DayKey(day);
    for (; cursor < first + count; ++cursor) {
      const std::optional<int> clipDay = dayKeyOf(cursor);
      // Undated clips and those before this day are passed over for good; a clip of a later day
      // ends the loop with the cursor still on it, ready for its own day.
      if (!clipDay || *clipDay < key) continue;
      if (*clipDay > key) break;
      DayClips& clips = days[static_cast<size_t>(day)];
      if (clips.first == -1) clips.first = cursor;
      ++clips.count;
    }
  }
  return days;
}

std::int64_t DayNumberOf(const SYSTEMTIME& date) { return civil::DaysFromCivil(date.wYear, date.wMonth, date.wDay); }

std::int64_t DateKeyTargetDay(GridKey key, const SYSTEMTIME& from) {
  const std::int64_t day = DayNumberOf(from);
  switch (key) {
    case GridKey::Left:
      return day - 1;
    case GridKey::Right:
      return day + 1;
    case GridKey::Up:
      return day - 7;
    case GridKey::Down:
      return day + 7;
    case GridKey::PageUp:
    case GridKey::PageDown: {
      // Page Down on 31 January 2023 counts 30 days from 1 February and gives 3 March.
      const CalendarMonth month = CalendarMonth::Of(from).Plus(key == GridKey::PageUp ? -1 : 1);
      // Counting from the 1st lets a 31st roll into the month after.
      return civil::DaysFromCivil(month.year, month.month, 1) + from.wDay - 1;
    }
    default:
      return day;
  }
}

std::optional<int> FindDateKeyTarget(GridKey key, std::int64_t targetDay, int clipCount,
                                     const std::function<std::optional<std::int64_t>(int)>& dayOf) {
  if (IsForwardDateKey(key)) {
    for (int i = 0; i < clipCount; ++i) {
      const auto day = dayOf(i);
      // An undated clip ends the search without a target, in both directions.
      if (!day) return std::nullopt;
      if (*day >= targetDay) return i;
    }
    return std::nullopt;
  }
  std::optional<int> firstOfLastDay;
  std::optional<std::int64_t> lastDay;
  for (int i = 0; i < clipCount; ++i) {
    const auto day = dayOf(i);
    if (!day) return std::nullopt;
    if (*day > targetDay) break;
    // Remembers the first clip of each new day, not the last clip passed. For days 10, 10, 12, 12,
    // 15 and target 14 the result is index 2; if the first clip is already later than the target,
    // there is none.
    if (day != lastDay) {
      lastDay = day;
      firstOfLastDay = i;
    }
  }
  return firstOfLastDay;
}
