/*
 * Maps frame numbers to times and looks up held pictures by time. WmvFrameTargetOf gives the time
 * and tolerance that Find searches with, while MeanInterval measures spacing when no rate is
 * known.
 */
#include "RovaReader/wmv/WmvPictureCache.h"

#include <algorithm>
#include <limits>

#include "RovaVideoInfo.h"

namespace {

constexpr __int128 kUnitsPerSecond = 10'000'000;

INT64 Clamped(__int128 value) {
  return static_cast<INT64>(std::clamp<__int128>(value, 0, std::numeric_limits<INT64>::max()));
}

}  // namespace

std::optional<WmvFrameTarget> WmvFrameTargetOf(INT frame, UINT64 frameRate) {
  const auto numerator = static_cast<UINT>(RovaPairFirst(frameRate));
  const auto denominator = static_cast<UINT>(RovaPairSecond(frameRate));
  if (numerator == 0 || denominator == 0 || frame < 0) return std::nullopt;
  // Multiplying before dividing keeps rounding from adding up over frames. At 30000/1001, frame 30
  // lies at 10,010,000 units with a tolerance of 83,416.
  const __int128 frameUnits = denominator * kUnitsPerSecond;
  return WmvFrameTarget{Clamped(frame * frameUnits / numerator), Clamped(frameUnits / numerator / 4)};
}

const DECODE_FRAME* WmvPictureCache::Find(const WmvFrameTarget& target, bool strict) const {
  const DECODE_FRAME* before = nullptr;
  const DECODE_FRAME* after = nullptr;
  for (const DECODE_FRAME& picture : pictures_) {
    const INT64 distance = picture.time > target.time ? picture.time - target.time : target.time - picture.time;
    if (distance < target.tolerance) return &picture;
    if (picture.time < target.time) {
      if (!before || picture.time > before->time) before = &picture;
    } else if (!after || picture.time < after->time) {
      after = &picture;
    }
  }
  // Pictures on both sides prove that the earlier one is still showing at the target. With one
  // side only, a nearer picture may not have been decoded yet, so strict gives null.
  if (before && after) return before;
  if (strict) return nullptr;
  return before ? before : after;
}

void WmvPictureCache::KeepOnly(INT64 time) {
  std::erase_if(pictures_, [time](const DECODE_FRAME& picture) { return picture.time != time; });
  // Several pictures can carry the same time; the first one stays.
  if (pictures_.size() > 1) pictures_.erase(pictures_.begin() + 1, pictures_.end());
}

std::optional<INT64> WmvPictureCache::MeanInterval() const {
  if (pictures_.size() < 2) return std::nullopt;
  std::size_t intervals = pictures_.size() - 1;
  // Whole groups of six intervals even out the millisecond rounding of
  // the stored times at the NTSC rates.
  if (intervals >= 6) intervals -= intervals % 6;
  // Ten pictures make nine intervals, cut to six, so the span runs from picture 0 to picture 6.
  const INT64 span = pictures_[intervals].time - pictures_.front().time;
  return span / static_cast<INT64>(intervals);
}
