#include "RovaReader/mp4/FrameIndexMap.h"

#include <cmath>
#include <numeric>

#include "RovaVideoInfo.h"

namespace {

constexpr double kTicksPerSecond = 27'000'000.0;
constexpr INT64 kNanosecondsPerSecond = 1'000'000'000;

}  // namespace

std::optional<ContainerFrameRate> ContainerFrameRateOf(UINT sampleCount, double durationSeconds) {
  // Rounded, not truncated: 2.002 s is 2001999999.99... ns as a double, and
  // a truncated count would leave a ratio of huge terms instead of 30000/1001.
  const INT64 duration = std::llround(durationSeconds * static_cast<double>(kNanosecondsPerSecond));
  const INT64 samples = INT64{sampleCount} * kNanosecondsPerSecond;
  if (sampleCount == 0 || duration <= 0) return std::nullopt;
  const INT64 divisor = std::gcd(duration, samples);
  return ContainerFrameRate{samples / divisor, duration / divisor};
}

FrameIndexMap::FrameIndexMap(UINT64 presentedRate, std::optional<ContainerFrameRate> container, INT64 videoStart)
    : num_(RovaPairFirst(presentedRate)),
      den_(RovaPairSecond(presentedRate)),
      container_(container),
      videoStart_(videoStart) {}

INT FrameIndexMap::ContainerIndex(INT presented) const {
  if (!container_) return presented;
  const auto n = static_cast<double>(container_->numerator);
  const auto d = static_cast<double>(container_->denominator);
  return static_cast<INT>(n * presented * den_ / (d * num_) + 0.5);
}

INT FrameIndexMap::PresentedIndex(INT container) const {
  if (!container_) return container;
  const auto n = static_cast<double>(container_->numerator);
  const auto d = static_cast<double>(container_->denominator);
  return static_cast<INT>(d * container * num_ / (n * den_) + 0.5);
}

INT64 FrameIndexMap::TimeStampOf(INT container) const {
  if (!container_) return videoStart_ + static_cast<INT64>(den_ * container * kTicksPerSecond / num_);
  const auto n = static_cast<double>(container_->numerator);
  const auto d = static_cast<double>(container_->denominator);
  return videoStart_ + static_cast<INT64>(d * container * kTicksPerSecond / n);
}

INT FrameIndexMap::TotalFrames(UINT sampleCount) const {
  if (!container_) return static_cast<INT>(sampleCount);
  const auto n = static_cast<double>(container_->numerator);
  const auto d = static_cast<double>(container_->denominator);
  return static_cast<INT>(sampleCount * num_ * d / (den_ * n));
}
