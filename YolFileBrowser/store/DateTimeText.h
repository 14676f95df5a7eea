#pragma once
// The one text form of dates in the SQLite stores: "YYYY/MM/DD hh:mm:ss" of
// a local time, 19 characters; milliseconds and the day of the week are not
// kept. No date is the empty text.

#include <string>

#include "JovLogWriter.h"
#include "platform/win/Records.h"

// The date's text; the empty text for null.
std::wstring FormatDateTimeText(const SYSTEMTIME* date);
// As FormatDateTimeText, and the empty text for year 0 too.
std::wstring FormatDateTimeTextOrEmpty(const SYSTEMTIME* date);

// True when text is a date text naming a real calendar time from the year
// 1601 to 9999; the date is then written to out. out is all zero after a
// refusal. Refusals other than of an empty text are logged as warnings
// (log may be null).
[[nodiscard]] bool ParseDateTimeText(LPCWSTR text, SYSTEMTIME* out, IJovLogWriter* log);

// True when every field of date lies in its range (the day in its month);
// a refusal is logged with the reason and text.
[[nodiscard]] bool ValidateDateTime(LPCWSTR text, const SYSTEMTIME& date, IJovLogWriter* log);
