/*
 * Places picture times on the frames of a rate, trying the declared rate first. That placement
 * stands when its grid has no gaps, or when the pictures outside the gaps advance one frame at a
 * time. Otherwise a rate is measured from the steps between the times and the pictures are placed
 * again on it. A measured rate of 0, or one equal to the declared rate, leaves the first placement
 * in force.
 */
#include "RovaReader/matroska/MkvPauseGrid.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "RovaVideoInfo.h"

using platform::codecsdk::PictureGrid;

namespace {

constexpr INT64 kUnitsPerSecond = 10'000'000;  // 100 ns

struct Placement {
  std::vector<std::int64_t> frames;
  PictureGrid grid;
  std::int64_t framesPerSecond = 0;
};

// Each picture at the frame of the rate nearest to its time.
Placement PlaceOn(std::span<const INT64> elapsed, UINT64 rate) {
  const __int128 numerator = RovaPairFirst(rate);
  const __int128 denominator = RovaPairSecond(rate);
  constexpr __int128 kLimit = std::numeric_limits<std::int64_t>::max() / 4;
  Placement placed;
  placed.frames.reserve(elapsed.size());
  for (const INT64 time : elapsed) {
    // Twice the frame number is computed, then halved after adding one, which rounds to the
    // nearest frame in integers: at 30/1 a time of 330,000 gives 19,800,000 / 10,000,000 = 1, and
    // (1 + 1) / 2 = frame 1.
    const __int128 doubled = time * 2 * numerator / (denominator * kUnitsPerSecond);
    placed.frames.push_back(static_cast<std::int64_t>(std::clamp<__int128>((doubled + 1) / 2, -kLimit, kLimit)));
  }
  placed.framesPerSecond =
      std::max<std::int64_t>(static_cast<std::int64_t>((numerator + denominator / 2) / denominator), 1);
  placed.grid = PictureGrid(placed.frames, placed.framesPerSecond);
  return placed;
}

bool OneFrameEachOutsideThePauses(const Placement& placed) {
  for (std::size_t i = 1; i < placed.frames.size(); ++i) {
    const std::int64_t step = placed.frames[i] - placed.frames[i - 1];
    // Any step other than 1 is accepted only where the grid counts it as a gap.
    if (step != 1 && !PictureGrid::IsGap(step, placed.grid.Period(), placed.framesPerSecond)) return false;
  }
  return true;
}

// The rate of the steps near the most frequent one: neither the pauses nor
// a dropped picture count, while steps rounded either way average out.
UINT64 RateOfTheSteps(std::span<const INT64> elapsed, IRovaLogger* logger) {
  const std::int64_t period = PictureGrid(elapsed, kUnitsPerSecond).Period();
  double sum = 0;
  std::int64_t steps = 0;
  for (std::size_t i = 1; i < elapsed.size(); ++i) {
    const INT64 step = elapsed[i] - elapsed[i - 1];
    // With a period of 400,000 the steps above 200,000 and up to 600,000 are averaged; a doubled
    // step of 800,000 is left out.
    if (2 * step <= period || 2 * step > 3 * period) continue;
    sum += static_cast<double>(step);
    ++steps;
  }
  return steps > 0
             ? AdjustDecimalFrameRate(logger, static_cast<double>(kUnitsPerSecond) * static_cast<double>(steps) / sum)
             : 0;
}

}  // namespace

MkvPauseGrid PlaceMkvPauses(std::span<const INT64> elapsed, UINT64 declaredRate, IRovaLogger* logger) {
  if (RovaPairFirst(declaredRate) <= 0 || RovaPairSecond(declaredRate) <= 0) return {};
  Placement placed = PlaceOn(elapsed, declaredRate);
  if (!placed.grid.HasGaps() || OneFrameEachOutsideThePauses(placed)) return {declaredRate, std::move(placed.grid)};
  const UINT64 own = RateOfTheSteps(elapsed, logger);
  if (own == 0 || own == declaredRate) return {declaredRate, std::move(placed.grid)};
  return {own, PlaceOn(elapsed, own).grid};
}
