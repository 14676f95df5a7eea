#include "RovaReader/mpeg2/MetTimeStampPauses.h"

#include <algorithm>

namespace {

constexpr INT64 kTicksPerSecond = 27'000'000;
// As with an index: a step between two pictures is a pause when it is
// longer than a second and than two frames, and ten seconds at most; a
// longer one is a jump of the clock.
constexpr INT64 kLongestPause = 10 * kTicksPerSecond;

}  // namespace

void MetTimeStampPauses::Moved() { readCount_ = 0; }

void MetTimeStampPauses::Read(INT64 time) {
  if (time < 0) return;
  recent_[readCount_ % kRecentSamples] = time;
  ++readCount_;
}

bool MetTimeStampPauses::Meet(INT64 target, INT64 delivered, INT64 frame) {
  if (delivered - target < frame / 2 || PictureBefore(target) >= 0) return false;
  INT64 before = -1;
  for (std::size_t i = 0; i < std::min(readCount_, kRecentSamples); ++i)
    if (recent_[i] < delivered) before = std::max(before, recent_[i]);
  const INT64 step = delivered - before;
  if (before < 0 || before > target + frame / 2 || step <= std::max(kTicksPerSecond, 2 * frame) || step > kLongestPause)
    return false;
  pauses_.push_back({before, delivered});
  return true;
}

INT64 MetTimeStampPauses::PictureBefore(INT64 time) const {
  for (const Pause& pause : pauses_)
    if (pause.before < time && time < pause.after) return pause.before;
  return -1;
}

void MetTimeStampPauses::Clear() {
  readCount_ = 0;
  pauses_.clear();
}
