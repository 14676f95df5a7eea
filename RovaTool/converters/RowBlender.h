#pragma once
// Blends two rows of samples into a third in one pass of fixed-point
// arithmetic: output = previous * (1 - w) + next * w, cut toward zero. The
// weight is held in 16 fraction bits for 8-bit samples and 31 for 16-bit
// ones. A result is the exact blend cut toward zero, or the level above it
// where the exact blend lies within 1/64 of a level (8-bit) or 1/1024
// (16-bit) below that level; a whole exact result is never cut below.

#include <cstddef>

#include "platform/win/Types.h"

class RowBlender {
 public:
  RowBlender(INT samplesPerRow, bool wordSamples);

  // w = sincePrevious / (sincePrevious + untilNext); both are positive.
  void SetWeight(INT64 sincePrevious, INT64 untilNext);
  void Blend(const BYTE* previous, const BYTE* next, BYTE* output) const;
  // Blends as Blend does and copies next's row into copy in the same pass.
  void BlendCopying(const BYTE* previous, const BYTE* next, BYTE* output, BYTE* copy) const;

 private:
  std::size_t samples_;
  bool wordSamples_;
  UINT weight_ = 0;
};
