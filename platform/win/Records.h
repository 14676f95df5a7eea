#pragma once
// Windows records with their Windows layout.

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

static_assert(sizeof(SYSTEMTIME) == 16 && sizeof(SIZE) == 8);
