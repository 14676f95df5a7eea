#include "RovaReader/delivery/FrameCount.h"

#include <cmath>
#include <limits>

namespace {

// A hundredth of a frame: far more than any clock's rounding of a duration,
// far less than a frame the stream lacks.
constexpr double kRoundingSlack = 0.01;

}  // namespace

INT WholeFrameCount(double frames) {
  if (!(frames > 0)) return 0;
  const double whole = std::floor(frames + kRoundingSlack);
  if (whole >= static_cast<double>(std::numeric_limits<INT>::max())) return std::numeric_limits<INT>::max();
  return static_cast<INT>(whole);
}
