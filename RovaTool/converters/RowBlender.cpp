#include "RovaTool/converters/RowBlender.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// ThreadSanitizer instruments the resolver that picks a clone, and the loader
// runs that resolver before the sanitizer's runtime has started; that build
// keeps the default version only.
#if defined(__SANITIZE_THREAD__)
#define CLONED_FOR_WIDE_VECTORS
#else
#define CLONED_FOR_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#endif

// Three passes over one row that stays in the cache; each is a plain loop
// the compiler vectorises, for the processor's widest vectors where it has
// them.
template <typename Sample>
inline void BlendSamples(const Sample* previous, const Sample* next, float weight, Sample* output, float* work,
                         std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) work[i] = previous[i];
  const float keep = 1.0f - weight;
  for (std::size_t i = 0; i < count; ++i) work[i] = work[i] * keep + static_cast<float>(next[i]) * weight;
  constexpr float highest = std::numeric_limits<Sample>::max();
  for (std::size_t i = 0; i < count; ++i) output[i] = static_cast<Sample>(std::clamp(work[i], 0.0f, highest));
}

CLONED_FOR_WIDE_VECTORS void BlendBytes(const BYTE* previous, const BYTE* next, float weight, BYTE* output, float* work,
                                        std::size_t count) {
  BlendSamples(previous, next, weight, output, work, count);
}

CLONED_FOR_WIDE_VECTORS void BlendWords(const WORD* previous, const WORD* next, float weight, WORD* output, float* work,
                                        std::size_t count) {
  BlendSamples(previous, next, weight, output, work, count);
}

}  // namespace

RowBlender::RowBlender(INT samplesPerRow, bool wordSamples)
    : wordSamples_(wordSamples), work_(static_cast<std::size_t>(std::max(samplesPerRow, 0))) {}

void RowBlender::Blend(const BYTE* previous, const BYTE* next, float weight, BYTE* output) {
  if (wordSamples_)
    BlendWords(reinterpret_cast<const WORD*>(previous), reinterpret_cast<const WORD*>(next), weight,
               reinterpret_cast<WORD*>(output), work_.data(), work_.size());
  else
    BlendBytes(previous, next, weight, output, work_.data(), work_.size());
}
