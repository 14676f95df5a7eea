#pragma once
// The arithmetic of drawing cache points on the seek bar: which point lies
// under a pixel column, where a 16-bit value sits in a band, and the
// minimum/maximum pair of a band over the channels routed to it.

#include <cstdint>
#include <utility>
#include <vector>

#include "JovFilePlayer/timeline/waveform/WaveformCacheFormat.h"
#include "RovaReaderControls.h"

struct WaveformViewGeometry {
  double pointsPerSec = 100;
  std::int32_t width = 0;
  std::int32_t viewStart = 0;
  std::int32_t viewLength = 0;
  std::int32_t rateNumerator = 0;
  std::int32_t rateDenominator = 1;
};

// False when the view cannot move the point index from pixel to pixel (no
// width, no rate, a view of fewer than 2 frames): nothing to draw.
bool CanMapPixels(const WaveformViewGeometry& view);
// round(R x ((view length - 1) x x / W + view start) x den / num); only for
// views CanMapPixels accepts.
std::int64_t PointIndexAtPixel(const WaveformViewGeometry& view, std::int32_t x);

std::int32_t SampleToPixelY(std::int32_t top, std::int32_t height, std::int16_t value);

// One (minimum, maximum) pair per band (1 or 2). Other band counts leave
// (0, 0) pairs and give E_INVALIDARG. map may be null.
[[nodiscard]] HRESULT ComputeBandMinMax(const AUDIO_CHANNEL_MAP* map, std::int32_t bands,
                                        const std::vector<WAVEFORM_CHANNEL_DATA>& points,
                                        std::vector<std::pair<std::int16_t, std::int16_t>>& pairs);
