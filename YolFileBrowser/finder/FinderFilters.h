#pragma once
// The match rules of the finder items, as plain passes over a clip list. A
// pass removes the clips that fail its condition, in place and in list
// order, and never adds or reorders clips; the content window runs the list
// through every item, so the conditions combine with AND. The clock is the
// caller's, so that date ranges and ages can be reckoned at any moment.

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>

#include "YolClipInfo.h"
#include "common/time/LocalTimeNow.h"
#include "platform/com/ComPtr.h"

using FinderClipList = std::list<platform::ComPtr<IYolClipInfo>>;

// The local date and time now.
using FinderClock = std::function<SYSTEMTIME()>;

enum class FinderTextField { Title, ProjectPath, Comment, PatientName, PatientId, Department };

// Keeps the clips whose field holds the text, without regard to case. A
// clip without the field's interface has an empty field.
void FilterByText(FinderClipList& clips, FinderTextField field, const std::wstring& text);

// With favouritesOnly, keeps the clips whose special-label word marks a
// favourite; a clip without additional information has the word 0.
void FilterByFavourite(FinderClipList& clips, bool favouritesOnly);

struct FinderLabelRule {
  std::array<bool, 5> labels{};
  bool noLabel = false;
  // false: every checked label is required; true: one suffices.
  bool anyLabel = true;
};
// A clip without additional information has the label word 0.
void FilterByLabel(FinderClipList& clips, const FinderLabelRule& rule);

// Recording-date ranges: 0 all, 1 within 24 hours, 2 within 2 days, 3 within
// a week, 4 within a month, 5 within a year, 6 the period first to last
// (whole days), 7 the single day.
struct FinderDateRange {
  // Milliseconds since 1601, from inclusive, to exclusive.
  std::int64_t from = 0;
  std::int64_t to = 0;
};
// Nothing for kind 0 or an unknown kind; an empty range when a date it needs
// is not a calendar date.
std::optional<FinderDateRange> RecordDateRange(INT kind, const SYSTEMTIME& now, const SYSTEMTIME& first,
                                               const SYSTEMTIME& last, const SYSTEMTIME& single);
// Keeps the clips recorded within the range; a clip without a recorded date
// is removed.
void FilterByRecordDate(FinderClipList& clips, const FinderDateRange& range);

// Windows 1 morning 09:00-13:00, 2 afternoon 13:00-19:00, 3 night from 19:00
// to 09:00, all bounds inclusive; any other window keeps every clip. A clip
// without a recorded date is removed.
void FilterByTimeOfDay(FinderClipList& clips, INT window);

// Keeps the clips whose patient has that sex code; clips without medical
// information are removed.
void FilterBySex(FinderClipList& clips, LONG code);

// Bounds in years, -1 for none. Ages are reckoned at the recording date, or
// at today (year * 10000 + month * 100 + day) when atRecordDate is false. A
// clip whose age is unknown is removed.
struct FinderAgeRule {
  INT lowest = -1;
  INT highest = -1;
  bool atRecordDate = true;
  int today = 0;
};
void FilterByAge(FinderClipList& clips, const FinderAgeRule& rule);

// The age of the patient born on birth at the day reference (both
// year * 10000 + month * 100 + day); nothing for an unknown age.
std::optional<int> AgeInYears(int reference, const SYSTEMTIME& birth);
