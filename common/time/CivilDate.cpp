/*
 * Turns calendar fields into day counts and builds the other values on them. DaysFromCivil does
 * the arithmetic; the weekday, the millisecond count and the OLE date are offsets from its result.
 * The SYSTEMTIME conversions pass IsRecordedDate first, which relies on DaysInMonth giving 0 for a
 * bad month.
 */
#include "common/time/CivilDate.h"

namespace civil {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// Floor division, for eras before year 0.
constexpr std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  // Division truncates toward zero, so a negative remainder takes one more off: -1 by 400 gives
  // -1, not 0. The divisor must be positive.
  return value / divisor - (value % divisor < 0 ? 1 : 0);
}

std::int64_t MillisecondsOfDay(const SYSTEMTIME& time) {
  return ((std::int64_t{time.wHour} * 60 + time.wMinute) * 60 + time.wSecond) * 1000 + time.wMilliseconds;
}

}  // namespace

bool IsLeapYear(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(std::int64_t year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsCalendarDate(std::int64_t year, int month, int day) { return day >= 1 && day <= DaysInMonth(year, month); }

// Counts in 400-year eras that start on 1 March, so that the leap day ends
// its year.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // January and February belong to the year before, which began on 1 March.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yearOfEra = y - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
  // 61 for May.
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days; 719468 is the count from 0000-03-01 to 1970-01-01, so that day gives
  // 0.
  return era * 146097 + dayOfEra - 719468;
}

int WeekdayOf(std::int64_t year, int month, int day) {
  // 1970-01-01 was a Thursday.
  const std::int64_t weekday = (DaysFromCivil(year, month, day) + 4) % 7;
  return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

bool IsRecordedDate(const SYSTEMTIME& time) {
  return IsCalendarDate(time.wYear, time.wMonth, time.wDay) && time.wHour < 24 && time.wMinute < 60 &&
         time.wSecond < 60 && time.wMilliseconds < 1000;
}

std::optional<std::int64_t> MillisecondsSince1601(const SYSTEMTIME& time) {
  if (!IsRecordedDate(time)) return std::nullopt;
  const std::int64_t days = DaysFromCivil(time.wYear, time.wMonth, time.wDay) - DaysFromCivil(1601, 1, 1);
  return days * kMillisecondsPerDay + MillisecondsOfDay(time);
}

std::optional<double> OleDate(const SYSTEMTIME& time) {
  if (!IsRecordedDate(time)) return std::nullopt;
  const std::int64_t days = DaysFromCivil(time.wYear, time.wMonth, time.wDay) - DaysFromCivil(1899, 12, 30);
  const double fraction = static_cast<double>(MillisecondsOfDay(time)) / static_cast<double>(kMillisecondsPerDay);
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

}  // namespace civil
