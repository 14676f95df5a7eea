/*
 * Converts between two counts of the same pictures by way of time: an index times the frame period
 * of one rate, divided by the period of the other. ContainerFrameRateOf builds the reduced mean
 * rate, and the constructor settles whether two counts are needed at all. Once container_ is
 * empty, the index conversions return their input and time stamps use num_ and den_ alone.
 */
#include "RovaReader/mp4/FrameIndexMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "RovaReader/delivery/FrameCount.h"
#include "RovaVideoInfo.h"

namespace {

constexpr double kTicksPerSecond = 27'000'000.0;
constexpr INT64 kNanosecondsPerSecond = 1'000'000'000;

// An index that is not a number or lies beyond INT is no index: -1.
INT IndexOf(double value) {
  // The negated range test also catches NaN, which fails both comparisons.
  if (!(value >= 0 && value <= static_cast<double>(std::numeric_limits<INT>::max()))) return -1;
  return static_cast<INT>(value);
}

INT64 TicksOf(double value) {
  constexpr auto kLimit = static_cast<double>(std::numeric_limits<INT64>::max() / 2);
  // A value out of range or NaN becomes 0, so the time stamp falls back to videoStart_.
  if (!(value >= -kLimit && value <= kLimit)) return 0;
  return static_cast<INT64>(value);
}

}  // namespace

std::optional<ContainerFrameRate> ContainerFrameRateOf(UINT sampleCount, double durationSeconds) {
  // Rounded, not truncated: 2.002 s is 2001999999.99... ns as a double, and
  // a truncated count would leave a ratio of huge terms instead of 30000/1001.
  const INT64 duration = std::llround(durationSeconds * static_cast<double>(kNanosecondsPerSecond));
  // A 32-bit count times 10^9 stays below 4.3 * 10^18 and so fits INT64.
  const INT64 samples = INT64{sampleCount} * kNanosecondsPerSecond;
  if (sampleCount == 0 || duration <= 0) return std::nullopt;
  // 60 samples in 2.002 s give 60,000,000,000 over 2,002,000,000; the divisor 2,000,000 leaves
  // 30000/1001.
  const INT64 divisor = std::gcd(duration, samples);
  return ContainerFrameRate{samples / divisor, duration / divisor};
}

FrameIndexMap::FrameIndexMap(UINT64 presentedRate, std::optional<ContainerFrameRate> container, INT64 videoStart)
    : num_(RovaPairFirst(presentedRate)),
      den_(RovaPairSecond(presentedRate)),
      container_(container),
      videoStart_(videoStart) {
  // Without a presented rate frames are counted at the container's.
  if (num_ <= 0 || den_ <= 0) {
    // With neither rate, num_ and den_ stay unusable and TimeStampOf answers videoStart_ for each
    // index.
    if (container_) {
      num_ = static_cast<double>(container_->numerator);
      den_ = static_cast<double>(container_->denominator);
    }
    container_.reset();
  }
}

INT FrameIndexMap::ContainerIndex(INT presented) const {
  if (!container_) return presented;
  const auto n = static_cast<double>(container_->numerator);
  const auto d = static_cast<double>(container_->denominator);
  // Adding 0.5 before the cut rounds to the nearest sample. With 30/1 presented and 30000/1001 in
  // the container, index 1000 becomes 999.001 and so 999.
  return IndexOf(n * presented * den_ / (d * num_) + 0.5);
}

INT FrameIndexMap::PresentedIndex(INT container) const {
  if (!container_) return container;
  const auto n = static_cast<double>(container_->numerator);
  const auto d = static_cast<double>(container_->denominator);
  // The inverse of ContainerIndex: 999 becomes 999.999 at the same rates and rounds back to 1000.
  return IndexOf(d * container * num_ / (n * den_) + 0.5);
}

INT64 FrameIndexMap::TimeStampOf(INT container) const {
  if (!container_) {
    if (num_ <= 0 || den_ <= 0) return videoStart_;
    return videoStart_ + TicksOf(den_ * container * kTicksPerSecond / num_);
  }
  const auto n = static_cast<double>(container_->numerator);
  const auto d = static_cast<double>(container_->denominator);
  // At 30000/1001, sample 30 lies 27,027,000 ticks after videoStart_.
  return videoStart_ + TicksOf(d * container * kTicksPerSecond / n);
}

INT FrameIndexMap::TotalFrames(UINT sampleCount) const {
  if (!container_) return IndexOf(sampleCount);
  const auto n = static_cast<double>(container_->numerator);
  const auto d = static_cast<double>(container_->denominator);
  // 1800 samples at 30000/1001 last 60.06 s, which is 1801.8 frames at a presented 30/1.
  const double total = sampleCount * num_ * d / (den_ * n);
  return WholeFrameCount(total);
}
