/*
 * Mixes two rows of 8-bit or 16-bit samples by weight, working in floats in a buffer owned by the
 * object. That buffer is shared by all calls, so one object serves one thread at a time.
 */
#include "RovaTool/RowBlender.h"

#include <algorithm>
#include <cstring>
#include <limits>

// The size of work_ is the row length for every Blend; a negative count gives 0 and Blend then
// does nothing.
RowBlender::RowBlender(INT samplesPerRow, bool wordSamples)
    : wordSamples_(wordSamples), work_(static_cast<std::size_t>(std::max(samplesPerRow, 0))) {}

void RowBlender::Blend(const BYTE* previous, const BYTE* next, float weight, BYTE* output) {
  if (wordSamples_)
    BlendSamples(reinterpret_cast<const WORD*>(previous), reinterpret_cast<const WORD*>(next), weight,
                 reinterpret_cast<WORD*>(output));
  else
    BlendSamples(previous, next, weight, output);
}

// Three passes over one row that stays in the cache; each is a plain loop
// the compiler vectorises.
template <typename Sample>
void RowBlender::BlendSamples(const Sample* previous, const Sample* next, float weight, Sample* output) {
  const std::size_t count = work_.size();
  float* work = work_.data();
  for (std::size_t i = 0; i < count; ++i) work[i] = previous[i];
  const float keep = 1.0f - weight;
  for (std::size_t i = 0; i < count; ++i) work[i] = work[i] * keep + static_cast<float>(next[i]) * weight;
  constexpr float highest = std::numeric_limits<Sample>::max();
  // Output is first written here, after both inputs were read, so it may be one of the input rows.
  // The clamp keeps the cast in range for weights outside 0 to 1; fractions are cut off.
  for (std::size_t i = 0; i < count; ++i) output[i] = static_cast<Sample>(std::clamp(work[i], 0.0f, highest));
}
