#include "JovExEncode/encoderun/COutputTimeline.h"

#include <algorithm>

namespace {

constexpr INT64 kTicksPerSecond = 27000000;

// Ticks of one frame, truncated as the frame-rate converter takes them; 0
// for a rate that has none.
INT64 FrameTicks(UINT64 rate) {
  const INT numerator = RovaPairFirst(rate), denominator = RovaPairSecond(rate);
  if (numerator <= 0 || denominator <= 0) return 0;
  return INT64{denominator} * kTicksPerSecond / numerator;
}

}  // namespace

COutputTimeline::COutputTimeline(UINT64 outputRate) : outputTicks_(FrameTicks(outputRate)) {}

INT64 COutputTimeline::SectionPictures(UINT64 sourceRate, INT64 reads) const {
  if (outputTicks_ <= 0) return 0;
  const INT64 end = ticks_ + reads * FrameTicks(sourceRate);
  return std::max<INT64>((end + outputTicks_ - 1) / outputTicks_ - pictures_, 0);
}

void COutputTimeline::Advance(UINT64 sourceRate, INT64 reads, INT64 pictures) {
  ticks_ += reads * FrameTicks(sourceRate);
  pictures_ += pictures;
}
