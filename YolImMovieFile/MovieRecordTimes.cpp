#include "YolImMovieFile/MovieRecordTimes.h"

#include <limits>

namespace {

SYSTEMTIME FromCalendar(const std::tm& local, WORD milliseconds) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(local.tm_year + 1900);
  time.wMonth = static_cast<WORD>(local.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time.wDay = static_cast<WORD>(local.tm_mday);
  time.wHour = static_cast<WORD>(local.tm_hour);
  time.wMinute = static_cast<WORD>(local.tm_min);
  time.wSecond = static_cast<WORD>(local.tm_sec);
  time.wMilliseconds = milliseconds;
  return time;
}

}  // namespace

std::optional<LONG> DurationSeconds(INT frames, UINT64 frameRate) {
  const auto numerator = static_cast<UINT>(frameRate & 0xFFFFFFFFu);
  const auto denominator = static_cast<UINT>(frameRate >> 32);
  if (numerator == 0) return std::nullopt;
  // 128 bits: no frame count and rate a file states can overflow.
  const __int128 seconds = static_cast<__int128>(denominator) * frames / numerator;
  if (seconds > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
  if (seconds < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(seconds);
}

std::optional<SYSTEMTIME> RecordDateOf(std::time_t lastWrite, LONG durationSeconds) {
  const std::time_t start = lastWrite - durationSeconds;
  if (lastWrite < 0 || start < 0) return std::nullopt;
  std::tm local{};
  if (!localtime_r(&start, &local)) return std::nullopt;
  return FromCalendar(local, 0);
}

SYSTEMTIME LocalTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return FromCalendar(local, static_cast<WORD>(now.tv_nsec / 1000000));
}
