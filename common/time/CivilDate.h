#pragma once
// Proleptic Gregorian calendar arithmetic for every year, and the one rule of
// what counts as a recorded date: a SYSTEMTIME whose fields name a real day
// and time of day. A record that carries anything else (month 0 or 13, day 0,
// 30 February, hour 24) is treated as having no date by every consumer, so it
// never enters an order, a grouping or a day count. 1900-01-01 is a date like
// any other here; hiding it on screen is a display rule.

#include <cstdint>
#include <optional>

#include "platform/win/Records.h"

namespace civil {

bool IsLeapYear(std::int64_t year);
// 0 for a month outside 1 to 12.
int DaysInMonth(std::int64_t year, int month);
bool IsCalendarDate(std::int64_t year, int month, int day);
// Days since 1970-01-01 (negative before it). The fields must name a
// calendar date.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
// 0 Sunday to 6 Saturday. The fields must name a calendar date.
int WeekdayOf(std::int64_t year, int month, int day);
// year * 10000 + month * 100 + day, the form in which calendar days are
// compared and holidays travel.
constexpr int DayKey(int year, int month, int day) { return year * 10000 + month * 100 + day; }

// A calendar date and a time of day within 00:00:00.000 to 23:59:59.999;
// wDayOfWeek is not looked at.
bool IsRecordedDate(const SYSTEMTIME& time);
// Milliseconds since 1601-01-01 00:00 (negative before it); nullopt when
// time is not a recorded date.
std::optional<std::int64_t> MillisecondsSince1601(const SYSTEMTIME& time);
// The OLE Automation date: days since 1899-12-30 with the time of day as
// the fraction, which before that day counts away from zero as the format
// defines (-1.25 is 1899-12-29 06:00). nullopt when time is not a recorded
// date.
std::optional<double> OleDate(const SYSTEMTIME& time);

}  // namespace civil
