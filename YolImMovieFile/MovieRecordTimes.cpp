/*
 * Converts frame counts into seconds and steps back from the last write to the start of the
 * recording.
 */
#include "YolImMovieFile/MovieRecordTimes.h"

#include <limits>

std::optional<LONG> DurationSeconds(INT frames, UINT64 frameRate) {
  // The low half is the numerator, the high half the denominator: 300 frames at 30000/1001 give
  // 300300 / 30000, so 10 seconds.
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
  // A last write at 5 with a duration of 10 starts at -5 and yields no date.
  const std::time_t start = lastWrite - durationSeconds;
  if (lastWrite < 0 || start < 0) return std::nullopt;
  std::tm local{};
  if (!localtime_r(&start, &local)) return std::nullopt;
  return platform::ToSystemTime(local, 0);
}
