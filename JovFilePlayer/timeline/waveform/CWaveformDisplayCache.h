#pragma once
// The pixel outline of one movie's waveform as last drawn by the resampler:
// per band the upper edge (maximum side) and the lower edge (minimum side),
// one (x, y) pair per pixel column where the cache point changes.
//
// Threads: the resampler writes, the UI thread reads; one lock.

#include <utility>
#include <vector>

#include "common/threads/CritSec.h"

struct WAVEFORM_BAND_POINTS {
  std::vector<std::pair<float, float>> minSide;
  std::vector<std::pair<float, float>> maxSide;
};

class CWaveformDisplayCache {
 public:
  void SetData(const std::vector<WAVEFORM_BAND_POINTS>& bands);
  void GetData(std::vector<WAVEFORM_BAND_POINTS>& bands);

 private:
  CCritSec lock_;
  std::vector<WAVEFORM_BAND_POINTS> bands_;
};
