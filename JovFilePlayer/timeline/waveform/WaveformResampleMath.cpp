/*
 * Maps pixel columns to cache points and sample values to rows, and reduces the points under a
 * column to one pair of extremes per band. CanMapPixels has to accept a view before
 * PointIndexAtPixel divides by its width and rate. ComputeBandMinMax picks the one-band or
 * two-band reduction, and both use MappedOutput when a channel map is active.
 */
#include "JovFilePlayer/timeline/waveform/WaveformResampleMath.h"

#include <algorithm>
#include <cmath>

#include "platform/com/Result.h"

namespace {

// MappedOutput tests one map bit per channel for channels 0 to 7; later channels take no part in
// routing.
constexpr std::uint32_t kMappableChannels = 8;

// An empty list counts as silence; without the test, the end iterator would be dereferenced.
std::int16_t Smallest(const std::vector<std::int16_t>& values) {
  return values.empty() ? std::int16_t{0} : *std::min_element(values.begin(), values.end());
}

std::int16_t Largest(const std::vector<std::int16_t>& values) {
  return values.empty() ? std::int16_t{0} : *std::max_element(values.begin(), values.end());
}

// The mean extremes of the channels routed to output; (0, 0) for none.
std::pair<std::int16_t, std::int16_t> MappedOutput(const AUDIO_CHANNEL_MAP& map, std::size_t output,
                                                   const std::vector<WAVEFORM_CHANNEL_DATA>& points) {
  std::int64_t minSum = 0, maxSum = 0, count = 0;
  const std::size_t channels = std::min<std::size_t>(points.size(), kMappableChannels);
  for (std::size_t j = 0; j < channels; ++j) {
    if ((map.sourceBits[output] & (1u << j)) == 0) continue;
    minSum += Smallest(points[j].minValues);
    maxSum += Largest(points[j].maxValues);
    ++count;
  }
  if (count == 0) return {0, 0};
  // Integer division drops the fraction toward zero: minima of -100 and -301 average to -200. A
  // mean of 16-bit values fits 16 bits again.
  return {static_cast<std::int16_t>(minSum / count), static_cast<std::int16_t>(maxSum / count)};
}

// One band: the extremes over both outputs, or over the first two channels
// without routing.
std::pair<std::int16_t, std::int16_t> ComputeMonoMinMax(const AUDIO_CHANNEL_MAP* routing,
                                                        const std::vector<WAVEFORM_CHANNEL_DATA>& points) {
  // Starting from the opposite ends of the range lets the first real value replace both.
  std::int16_t lo = 32767, hi = -32768;
  if (routing) {
    for (std::size_t o = 0; o < 2; ++o) {
      // An output with no channel routed to it contributes (0, 0), so the joint range then
      // includes zero: (200, 900) beside it becomes (0, 900).
      const auto [outMin, outMax] = MappedOutput(*routing, o, points);
      lo = std::min(lo, outMin);
      hi = std::max(hi, outMax);
    }
  } else {
    for (std::size_t c = 0; c < std::min<std::size_t>(points.size(), 2); ++c) {
      lo = std::min(lo, Smallest(points[c].minValues));
      hi = std::max(hi, Largest(points[c].maxValues));
    }
  }
  return {lo, hi};
}

// Two bands: each output's extremes, or each of the first two channels';
// (0, 0) for a band without one.
std::vector<std::pair<std::int16_t, std::int16_t>> ComputeStereoMinMax(
    const AUDIO_CHANNEL_MAP* routing, const std::vector<WAVEFORM_CHANNEL_DATA>& points) {
  // Preset to zero, so the second band of a movie with one channel stays flat when nothing is
  // routed.
  std::vector<std::pair<std::int16_t, std::int16_t>> pairs(2, {0, 0});
  for (std::size_t k = 0; k < 2; ++k) {
    if (routing)
      pairs[k] = MappedOutput(*routing, k, points);
    else if (k < points.size())
      pairs[k] = {Smallest(points[k].minValues), Largest(points[k].maxValues)};
  }
  return pairs;
}

}  // namespace

bool CanMapPixels(const WaveformViewGeometry& view) {
  return view.width > 0 && view.rateNumerator != 0 && view.rateDenominator != 0 && view.viewLength > 1 &&
         view.pointsPerSec > 0;
}

std::int64_t PointIndexAtPixel(const WaveformViewGeometry& view, std::int32_t x) {
  // The 1.0 makes the whole expression floating point, so the product with x cannot overflow an
  // integer. Across the width it spans viewLength - 1 frames.
  const double frame = (view.viewLength - 1.0) * x / view.width + view.viewStart;
  // In a view of 301 frames from 0 on 600 pixels, x = 300 is frame 150; at a rate of 30/1 and 100
  // points per second that is point 500.
  return static_cast<std::int64_t>(std::round(view.pointsPerSec * frame * view.rateDenominator / view.rateNumerator));
}

std::int32_t SampleToPixelY(std::int32_t top, std::int32_t height, std::int16_t value) {
  const std::int32_t half = height / 2;
  const std::int32_t centre = top + half;
  const std::int32_t d = value * half;
  // Rows grow downward, so positive values lie above the centre. The two divisors let both
  // extremes reach a full half: with top 10 and height 100, 32767 gives row 10 and -32768 row 110.
  if (value >= 0) return std::max(top, centre - static_cast<std::int32_t>(d / 32767.0));
  return std::min(top + height, centre - static_cast<std::int32_t>(d / 32768.0));
}

HRESULT ComputeBandMinMax(const AUDIO_CHANNEL_MAP* map, std::int32_t bands,
                          const std::vector<WAVEFORM_CHANNEL_DATA>& points,
                          std::vector<std::pair<std::int16_t, std::int16_t>>& pairs) {
  // A map whose mode is 0 is treated like no map, and the channels are then taken directly.
  const AUDIO_CHANNEL_MAP* routing = map && map->mode != 0 ? map : nullptr;
  if (bands == 1) {
    pairs.assign(1, ComputeMonoMinMax(routing, points));
    return S_OK;
  }
  if (bands == 2) {
    pairs = ComputeStereoMinMax(routing, points);
    return S_OK;
  }
  // pairs is replaced on this path too, so no values of an earlier call remain: 5 bands leave two
  // zero pairs, 0 or fewer leave none.
  pairs.assign(bands > 0 ? static_cast<std::size_t>(std::min(bands, 2)) : 0, {0, 0});
  return E_INVALIDARG;
}
