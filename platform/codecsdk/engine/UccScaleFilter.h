#pragma once
// The taps libswscale's exact path resamples a row (or a column) with: its
// cubic (B = 0, C = 0.6) widened by the downscale, near-zero taps dropped at
// either side, taps beyond an end folded onto the end's sample, and the
// weights normalised to a power of two with the rounding error carried on.

#include <cstdint>
#include <vector>

namespace platform::codecsdk {

struct ScaleFilter {
  int size = 0;                       // taps per output sample
  std::vector<int> first;             // each output's first input sample
  std::vector<std::int16_t> weights;  // size per output, summing to the unit

  const std::int16_t* Of(int output) const { return weights.data() + std::ptrdiff_t{output} * size; }
};

// The taps from inputLength samples to outputLength, weights summing to
// unit, taps kept to a multiple of alignment.
ScaleFilter MakeCubicFilter(int inputLength, int outputLength, int unit, int alignment);

}  // namespace platform::codecsdk
