#pragma once
// The Windows calendar time record: 16 bytes, local or UTC as the producer says.

#include <ctime>

#include "platform/win/Types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

namespace platform {

// The broken-down time of the C library as a SYSTEMTIME.
inline SYSTEMTIME ToSystemTime(const std::tm& time, WORD milliseconds) {
  return SYSTEMTIME{static_cast<WORD>(time.tm_year + 1900), static_cast<WORD>(time.tm_mon + 1),
                    static_cast<WORD>(time.tm_wday),        static_cast<WORD>(time.tm_mday),
                    static_cast<WORD>(time.tm_hour),        static_cast<WORD>(time.tm_min),
                    static_cast<WORD>(time.tm_sec),         milliseconds};
}

}  // namespace platform
