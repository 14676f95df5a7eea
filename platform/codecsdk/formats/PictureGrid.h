#pragma once
// The frames of a video stream on the grid of its rate. Frame i is picture i
// until a forward time-stamp gap: the frames the gap spans show the last
// picture before it, and the pictures after it go on at the frames of their
// own times. Any thread; const once built.

#include <cstdint>
#include <span>
#include <vector>

namespace platform::codecsdk {

class PictureGrid {
 public:
  PictureGrid() = default;
  // pts: the pictures' times in presentation order; oneSecond in their time
  // base. The period is the most frequent step between two pictures.
  PictureGrid(std::span<const std::int64_t> pts, std::int64_t oneSecond);

  // Whether a step between two pictures is a gap: longer than a second and
  // than two periods, and ten seconds at most. A longer jump is the clock's,
  // not a pause between pictures; the demuxers close those.
  static bool IsGap(std::int64_t step, std::int64_t period, std::int64_t oneSecond);

  bool HasGaps() const { return !gaps_.empty(); }
  // The most frequent step between two pictures; 0 for fewer than two.
  std::int64_t Period() const { return period_; }
  std::int32_t FrameCount(std::int32_t pictures) const;
  std::int32_t PictureOf(std::int32_t frame) const;
  std::int32_t FirstFrameOf(std::int32_t picture) const;
  std::int32_t LastFrameOf(std::int32_t picture) const;

 private:
  struct Gap {
    std::int32_t picture;  // the last one before it
    std::int32_t frames;   // it adds after that picture
  };
  std::int64_t period_ = 0;
  std::vector<Gap> gaps_;
};

}  // namespace platform::codecsdk
