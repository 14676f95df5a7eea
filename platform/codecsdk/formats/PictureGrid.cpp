/*
 * Finds the commonest step between neighbouring time stamps, then records each long pause as the
 * picture before it and the number of frames it adds. The queries convert between picture and
 * frame numbers by walking that list, which the constructor leaves in ascending picture order.
 * With no gaps recorded, both numberings are the same.
 */
#include "platform/codecsdk/formats/PictureGrid.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace platform::codecsdk {
namespace {

// How far a picture follows the one before; 0 when it does not follow it.
std::int64_t StepBetween(std::int64_t before, std::int64_t after) {
  if (after <= before) return 0;
  // Unsigned subtraction, since the distance between two far-apart signed times can overflow.
  const std::uint64_t step = static_cast<std::uint64_t>(after) - static_cast<std::uint64_t>(before);
  return static_cast<std::int64_t>(std::min<std::uint64_t>(step, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

PictureGrid::PictureGrid(std::span<const std::int64_t> pts, std::int64_t oneSecond) {
  std::unordered_map<std::int64_t, std::size_t> steps;
  std::size_t most = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const std::int64_t step = StepBetween(pts[i - 1], pts[i]);
    if (step == 0) continue;
    const std::size_t count = ++steps[step];
    // On equal counts the shorter step wins, whatever order the steps came in.
    if (count > most || (count == most && step < period_)) {
      most = count;
      period_ = step;
    }
  }
  if (period_ <= 0) return;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const std::int64_t step = StepBetween(pts[i - 1], pts[i]);
    if (!IsGap(step, period_, oneSecond)) continue;
    // Rounds to the nearest whole period, half upwards, less one for the picture after the gap.
    // With period 3600 and step 92000: 25 remainder 2000, rounded to 26, so 25 added frames.
    const std::int64_t frames = step / period_ + (step % period_ >= period_ - period_ / 2 ? 1 : 0) - 1;
    gaps_.push_back({static_cast<std::int32_t>(i - 1), static_cast<std::int32_t>(std::min<std::int64_t>(
                                                           frames, std::numeric_limits<std::int32_t>::max()))});
  }
}

bool PictureGrid::IsGap(std::int64_t step, std::int64_t period, std::int64_t oneSecond) {
  return step > std::max(oneSecond, 2 * period) && step <= 10 * oneSecond;
}

std::int32_t PictureGrid::FrameCount(std::int32_t pictures) const {
  std::int64_t frames = pictures;
  for (const Gap& gap : gaps_) frames += gap.picture < pictures ? gap.frames : 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(frames, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t PictureGrid::PictureOf(std::int32_t frame) const {
  for (const Gap& gap : gaps_) {
    if (frame <= gap.picture) return frame;
    if (frame - gap.picture <= gap.frames) return gap.picture;
    // Takes this gap's frames out, so frame compares with the next gap's picture number. For a gap
    // of 3 after picture 4, frames 5 to 7 give 4 and frame 8 becomes 5.
    frame -= gap.frames;
  }
  return frame;
}

std::int32_t PictureGrid::FirstFrameOf(std::int32_t picture) const {
  std::int64_t frame = picture;
  for (const Gap& gap : gaps_) {
    // A gap after the picture itself lengthens its display but doesn't delay its first frame.
    if (gap.picture >= picture) break;
    frame += gap.frames;
  }
  return static_cast<std::int32_t>(std::min<std::int64_t>(frame, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t PictureGrid::LastFrameOf(std::int32_t picture) const {
  std::int64_t frame = FirstFrameOf(picture);
  for (const Gap& gap : gaps_) frame += gap.picture == picture ? gap.frames : 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(frame, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace platform::codecsdk
