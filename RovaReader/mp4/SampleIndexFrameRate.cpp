/*
 * Tallies the positive sample durations, settles on one frame duration and divides the 27 MHz
 * clock by it to get a rate.
 */
#include "RovaReader/mp4/SampleIndexFrameRate.h"

#include <map>

#include "RovaReader/videoformat/VideoFormatDerivation.h"

namespace {

constexpr double kTicksPerSecond = 27'000'000.0;

}  // namespace

INT64 FrameDurationFromSampleDurations(std::span<const INT64> durations) {
  std::map<INT64, std::size_t> counts;
  std::size_t entries = 0;
  for (const INT64 duration : durations) {
    if (duration <= 0) continue;
    ++counts[duration];
    ++entries;
  }
  if (entries == 0) return 0;

  INT64 mode = 0;
  std::size_t modeCount = 0;
  // The map runs in ascending order and the comparison is strict, so a tie keeps the shorter
  // duration.
  for (const auto& [duration, count] : counts) {
    if (count > modeCount) {
      mode = duration;
      modeCount = count;
    }
  }
  if (static_cast<double>(modeCount) / static_cast<double>(entries) >= 0.95) return mode;

  // With 90 durations of 900900 and 10 of 910000 the share is 0.9, so the mean 901810 is returned.
  const double low = 0.9 * static_cast<double>(mode);
  const double high = 1.1 * static_cast<double>(mode);
  INT64 sum = 0;
  INT64 near = 0;
  for (const auto& [duration, count] : counts) {
    const auto value = static_cast<double>(duration);
    if (value < low || value > high) continue;
    sum += duration * static_cast<INT64>(count);
    near += static_cast<INT64>(count);
  }
  // Never a division by zero: the mode is positive and lies within its own window.
  return sum / near;
}

UINT64 FrameRateFromSampleDurations(IRovaLogger* logger, std::span<const INT64> durations) {
  const INT64 frameDuration = FrameDurationFromSampleDurations(durations);
  if (frameDuration == 0) return 0;
  return AdjustDecimalFrameRate(logger, kTicksPerSecond / static_cast<double>(frameDuration));
}
