/*
 * Converts between calendar fields and tick counts by way of milliseconds since 1601. Fields to
 * ticks goes through civil::MillisecondsSince1601, which refuses what is not a recorded date;
 * ticks to fields goes through CivilFromDays, the inverse of civil::DaysFromCivil. The moves to
 * local time add the offset that UtcOffsetAt looks up for the moment being converted, not for
 * today, so daylight saving follows the date.
 */
#include "common/time/FileTimes.h"

#include <ctime>

#include "common/time/CivilDate.h"

namespace {

constexpr LONGLONG kTicksPerMillisecond = 10000;
constexpr LONGLONG kMillisecondsPerDay = 86'400'000;
constexpr std::int64_t kMillisecondsFrom1601To1970 = 11644473600000LL;
constexpr std::int64_t kDaysFrom1601To1970 = 134774;

// The local time's offset from UTC at that moment, in seconds.
std::optional<long> UtcOffsetAt(std::int64_t millisecondsSince1601) {
  const auto seconds = static_cast<std::time_t>((millisecondsSince1601 - kMillisecondsFrom1601To1970) / 1000);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return std::nullopt;
  return local.tm_gmtoff;
}

// The calendar date of a day count since 1970-01-01.
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
  days += 719468;
  // Rounds down for negative counts: day -1 gives (-1 - 146096) / 146097 = -1, the era before.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // Takes the leap days out before dividing by 365: day 1460, a 29 February, gives 1459 / 365 = 3
  // and so stays in year 3.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Undoes the month formula, March being 0: day 31 gives 157 / 153 = 1, April, and the next line
  // makes it day 1.
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::optional<LONGLONG> FileTimeOf(const SYSTEMTIME& time) {
  const std::optional<std::int64_t> ms = civil::MillisecondsSince1601(time);
  if (!ms) return std::nullopt;
  return *ms * kTicksPerMillisecond;
}

std::optional<LONGLONG> LocalFileTimeOfUtc(const SYSTEMTIME& utc) {
  const std::optional<std::int64_t> ms = civil::MillisecondsSince1601(utc);
  if (!ms) return std::nullopt;
  const std::optional<long> offset = UtcOffsetAt(*ms);
  if (!offset) return std::nullopt;
  return (*ms + static_cast<std::int64_t>(*offset) * 1000) * kTicksPerMillisecond;
}

LONGLONG LocalFileTimeOfUtcTicks(LONGLONG utcTicks) {
  const std::optional<long> offset = UtcOffsetAt(utcTicks / kTicksPerMillisecond);
  // An offset of 3600 seconds adds 36,000,000,000 ticks; without an offset the UTC count comes
  // back unchanged.
  return offset ? utcTicks + static_cast<LONGLONG>(*offset) * kFileTimeTicksPerSecond : utcTicks;
}

std::optional<SYSTEMTIME> SystemTimeOfFileTime(LONGLONG ticks) {
  if (ticks < 0) return std::nullopt;
  const std::int64_t ms = ticks / kTicksPerMillisecond;
  const std::int64_t days = ms / kMillisecondsPerDay;
  std::int64_t ofDay = ms % kMillisecondsPerDay;
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(days - kDaysFrom1601To1970, year, month, day);
  // The largest LONGLONG tick count falls in the year 30828, while SYSTEMTIME ends at 30827.
  if (year > 30827) return std::nullopt;
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wDayOfWeek = static_cast<WORD>(civil::WeekdayOf(year, month, day));
  time.wHour = static_cast<WORD>(ofDay / 3600000);
  ofDay %= 3600000;
  time.wMinute = static_cast<WORD>(ofDay / 60000);
  ofDay %= 60000;
  time.wSecond = static_cast<WORD>(ofDay / 1000);
  time.wMilliseconds = static_cast<WORD>(ofDay % 1000);
  return time;
}
