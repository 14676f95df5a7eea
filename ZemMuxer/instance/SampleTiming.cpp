/*
 * Shifts sample times by one offset, fixed at the first sample ever seen, and derives a start for
 * frames that carry none. NewFile re-arms only the first-sample set-up, so later files continue on
 * the same time line.
 */
#include "ZemMuxer/instance/SampleTiming.h"

#include "common/media/MediaData.h"

namespace {

constexpr std::int64_t kFirstSampleAt = 900000;  // 10 s
constexpr double kTicks = 90000.0;

}  // namespace

std::int64_t SampleTiming::Wrap(std::int64_t value) {
  if (value < 0) return value + kWrap;
  if (value >= kWrap) return value - kWrap;
  return value;
}

void SampleTiming::NewFile() {
  std::lock_guard hold(lock_);
  firstSeen_ = false;
}

double SampleTiming::Moved(double seconds) {
  std::lock_guard hold(lock_);
  return static_cast<double>(Wrap(offset_ + static_cast<std::int64_t>(seconds * kTicks))) / kTicks;
}

void SampleTiming::Normalise(std::int32_t frameType, double& start, double& end) {
  std::lock_guard hold(lock_);
  const std::int32_t kind = frameType & 7;
  const bool iFrame = frameType == UMC::I_PICTURE;
  if (kind == 0 && start == 0.0) start = -1;
  const double givenStart = start;
  const double givenEnd = end;
  if (!firstSeen_) {
    firstSeen_ = true;
    startOffset_ = iFrame && end >= 0 ? start - end : frameSeconds_;
    if (!offsetSet_) {
      // A first start of 2 s gives 900000 - 180000 = 720000, so that sample leaves at 10 s and one
      // given at 3 s leaves at 11 s.
      offset_ = kFirstSampleAt - static_cast<std::int64_t>(start * kTicks);
      offsetSet_ = true;
    }
  }
  // Every timed sample moves, whatever its frame type: audio (type 0)
  // left unmoved would lie 10 s away from its video.
  if (start >= 0) {
    start = static_cast<double>(Wrap(offset_ + static_cast<std::int64_t>(start * kTicks))) / kTicks;
    if (startOffset_ == 0.0 && givenEnd > 0 && iFrame) startOffset_ = givenEnd - givenStart;
  }
  if (end >= 0) end = static_cast<double>(Wrap(offset_ + static_cast<std::int64_t>(end * kTicks))) / kTicks;
  // end and lastSynthesised_ are moved times by now, so a start derived from them must not get the
  // offset again.
  if (start < 0) {
    if (iFrame) {
      start = lastSynthesised_ = end - startOffset_;
    } else if (kind != 0) {
      start = lastSynthesised_ = lastSynthesised_ + frameSeconds_;
    } else {
      start = end;
    }
  }
}
