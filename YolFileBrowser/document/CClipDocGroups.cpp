// The calendar groups of a sorted list: months with and without the empty
// months between them, days, and the holiday days of the months shown.

#include <algorithm>
#include <optional>

#include "YolFileBrowser/document/CClipDoc.h"
#include "common/time/CivilDate.h"

namespace {

// The recording date, when the clip has one the sorter orders by; any other
// clip is undated.
std::optional<SYSTEMTIME> RecordedDate(IYolClipInfo& clip) {
  SYSTEMTIME date{};
  if (FAILED(clip.GetRecordDate(&date)) || !civil::IsRecordedDate(date)) return std::nullopt;
  return date;
}

// Months counted from year 0, so that stepping is plain arithmetic.
INT MonthNumber(const SYSTEMTIME& date) { return INT{date.wYear} * 12 + INT{date.wMonth} - 1; }

std::shared_ptr<std::vector<INT>> EmptyTable() { return std::make_shared<std::vector<INT>>(); }

}  // namespace

void CClipDoc::Sort(ClipSortMode mode) {
  sortMode = mode;
  // A list that cannot be sorted is shown in the order it has.
  if (calendarGrouping == kNoGrouping) {
    (void)SortClipList(*clips, mode);
    monthCounts = monthFirstIndexes = filledMonthCounts = filledMonthFirstIndexes = dayCounts = dayFirstIndexes =
        nullptr;
    return;
  }
  const bool ascending = calendarGrouping == kMonthsAscending;
  (void)SortClipList(*clips, MakeClipSortMode(ClipSortKey::RecDate, !ascending));
  BuildMonthTables();
  if (!clips->empty()) BuildHolidayDates();
  BuildDayTables();
}

void CClipDoc::BuildMonthTables() {
  const INT count = static_cast<INT>(clips->size());
  const bool ascending = calendarGrouping == kMonthsAscending;
  firstDatedIndex = count;
  monthCounts = EmptyTable();
  monthFirstIndexes = EmptyTable();
  filledMonthCounts = EmptyTable();
  filledMonthFirstIndexes = EmptyTable();
  monthFirstIndexes->push_back(0);
  filledMonthFirstIndexes->push_back(0);
  if (count == 0) return;

  const auto closeGroup = [this](INT groupCount, INT next) {
    monthCounts->push_back(groupCount);
    monthFirstIndexes->push_back(next);
    filledMonthCounts->push_back(groupCount);
    filledMonthFirstIndexes->push_back(next);
  };
  // No month is running before the first dated clip and after an undated one.
  constexpr INT kNoMonth = -1;
  INT month = kNoMonth;
  INT running = 0;
  for (INT i = 0; i < count; ++i) {
    const std::optional<SYSTEMTIME> date = RecordedDate(*(*clips)[static_cast<std::size_t>(i)]);
    if (!date) {
      if (month != kNoMonth) {
        closeGroup(running, i);
        month = kNoMonth;
        running = 0;
      }
      continue;
    }
    if (firstDatedIndex == count) {
      firstDatedIndex = i;
      monthFirstIndexes->front() = i;
      filledMonthFirstIndexes->front() = i;
    }
    const INT target = MonthNumber(*date);
    if (month != kNoMonth && month != target) {
      closeGroup(running, i);
      // Empty months between the two; a clip out of the grouping's order
      // gets none rather than a walk that never meets it.
      const INT step = ascending ? 1 : -1;
      for (INT m = month + step; ascending ? m < target : m > target; m += step) {
        monthCounts->push_back(0);
        monthFirstIndexes->push_back(i);
      }
      running = 0;
    }
    month = target;
    ++running;
  }
  monthCounts->push_back(running);
  filledMonthCounts->push_back(running);
  monthFirstIndexes->push_back(count);
  filledMonthFirstIndexes->push_back(count);
}

void CClipDoc::BuildHolidayDates() {
  holidayDates = EmptyTable();
  if (firstDatedIndex >= static_cast<INT>(clips->size())) return;
  const std::optional<SYSTEMTIME> start = RecordedDate(*(*clips)[static_cast<std::size_t>(firstDatedIndex)]);
  if (!start) return;
  const int months = static_cast<int>(monthCounts->size());
  for (const auto& calendar : holidayCalendars_)
    for (const auto& event : calendar->Events()) {
      if (event->ruleParts.empty())
        holidayDates->push_back(civil::DayKey(event->start.year, event->start.month, event->start.day));
      else
        // An event whose rule cannot be followed marks no day.
        (void)calendar->GetEventDays(*start, months, event, *holidayDates);
    }
  std::sort(holidayDates->begin(), holidayDates->end());
}

void CClipDoc::BuildDayTables() {
  dayCounts = EmptyTable();
  dayFirstIndexes = EmptyTable();
  const INT count = static_cast<INT>(clips->size());
  if (count == 0) return;
  dayFirstIndexes->push_back(0);
  std::optional<int> day;
  INT running = 0;
  for (INT i = 0; i < count; ++i) {
    const std::optional<SYSTEMTIME> date = RecordedDate(*(*clips)[static_cast<std::size_t>(i)]);
    const int key = date ? civil::DayKey(date->wYear, date->wMonth, date->wDay) : 0;
    if (day && *day != key) {
      dayCounts->push_back(running);
      dayFirstIndexes->push_back(i);
      running = 0;
    }
    day = key;
    ++running;
  }
  dayCounts->push_back(running);
  dayFirstIndexes->push_back(count);
}
