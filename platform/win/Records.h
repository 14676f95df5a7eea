#pragma once
// Windows records with their Windows layout.

#include <ctime>

#include "platform/win/Types.h"

// A calendar time as the system gives it: local or UTC is up to the holder.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;

  friend constexpr bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};

struct SIZE {
  LONG cx;
  LONG cy;

  friend constexpr bool operator==(const SIZE&, const SIZE&) = default;
};

struct POINT {
  LONG x;
  LONG y;

  friend constexpr bool operator==(const POINT&, const POINT&) = default;
};

// Right and bottom lie just outside the rectangle.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;

  friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

static_assert(sizeof(SYSTEMTIME) == 16 && sizeof(SIZE) == 8 && sizeof(POINT) == 8 && sizeof(RECT) == 16);

namespace platform {

// The broken-down time of the C library as a SYSTEMTIME.
inline SYSTEMTIME ToSystemTime(const std::tm& time, WORD milliseconds) {
  return SYSTEMTIME{static_cast<WORD>(time.tm_year + 1900), static_cast<WORD>(time.tm_mon + 1),
                    static_cast<WORD>(time.tm_wday),        static_cast<WORD>(time.tm_mday),
                    static_cast<WORD>(time.tm_hour),        static_cast<WORD>(time.tm_min),
                    static_cast<WORD>(time.tm_sec),         milliseconds};
}

}  // namespace platform
