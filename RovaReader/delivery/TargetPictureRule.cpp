/*
 * Sorts a decoded picture by its distance from the target time, measured in frame durations taken
 * from the packed rate, and gives the matching range of times that can be skipped.
 */
#include "RovaReader/delivery/TargetPictureRule.h"

namespace {

constexpr INT64 kTicksPerSecond = 27'000'000;
constexpr INT64 kWrapDistance = 26LL * 3600 * kTicksPerSecond;

}  // namespace

TargetPictureDecision DecideTargetPicture(INT64 target, INT64 picture, UINT64 frameRate, bool deliveredBefore) {
  const auto numerator = static_cast<INT64>(frameRate & 0xFFFFFFFFu);
  const auto denominator = static_cast<INT64>(frameRate >> 32);
  const INT64 frame = numerator > 0 ? denominator * kTicksPerSecond / numerator : 0;
  const INT64 half = frame / 2;
  const INT64 twice = 2 * frame;
  const INT64 before = target - picture;
  TargetPictureDecision decision;
  // At 25 fps a frame is 1,080,000 ticks: a picture 540,000 or more late ends the search, and one
  // less than 2,160,000 early is written.
  if ((picture > target && picture - target >= half) || before > kWrapDistance) {
    decision.write = !deliveredBefore;
    decision.reached = true;
  } else if (before < twice) {
    decision.write = true;
    decision.countsAsDelivered = true;
    decision.reached = before < half;
  }
  return decision;
}

UnwrittenPictureTimes UnwrittenPictureTimesFor(INT64 target, UINT64 frameRate) {
  const auto numerator = static_cast<INT64>(frameRate & 0xFFFFFFFFu);
  const auto denominator = static_cast<INT64>(frameRate >> 32);
  if (numerator <= 0 || denominator <= 0) return {0, -1};
  const INT64 twice = 2 * (denominator * kTicksPerSecond / numerator);
  // Both ends are inclusive, matching the strict comparisons in DecideTargetPicture.
  return {target - kWrapDistance, target - twice};
}
