#pragma once
// Blends two rows of samples into a third through one row of floats:
// work = previous, work = work * (1 - w) + next * w, and the work row back
// into samples, rounding toward zero and saturating to the sample range.

#include <vector>

#include "platform/win/Types.h"

class RowBlender {
 public:
  RowBlender(INT samplesPerRow, bool wordSamples);

  void Blend(const BYTE* previous, const BYTE* next, float weight, BYTE* output);

 private:
  bool wordSamples_;
  std::vector<float> work_;
};
