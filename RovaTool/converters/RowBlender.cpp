#include "RovaTool/converters/RowBlender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/ipp/WideVectorClones.h"

namespace {

constexpr int kByteWeightBits = 16;
constexpr int kWordWeightBits = 31;
constexpr UINT kHalfWeight = UINT{1} << (kByteWeightBits - 1);

// 8-bit samples are blended as 8.8 fixed point in 16-bit lanes: each of the
// two products keeps its high half, which cuts up to one unit of 1/256, and
// the rounded weight is off by up to half a unit; adding three units keeps a
// whole exact result from being cut to the level below it.
constexpr std::uint16_t kByteBias = 3;

// The rounded 31-bit weight is off by half a unit at most, so a 16-bit
// result is off by at most 32768 units.
constexpr std::uint64_t kWordBias = 32768;

struct ByteWeights {
  std::uint16_t keep;
  std::uint16_t toward;
};

// Both weights must fit 16 bits: a blend is never all of one picture.
ByteWeights ByteWeightsOf(UINT weight) {
  const auto toward = static_cast<std::uint16_t>(std::clamp<UINT>(weight, 1, 0xFFFF));
  return {static_cast<std::uint16_t>(0x10000 - toward), toward};
}

inline std::uint16_t HighHalf(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>((std::uint32_t{a} * b) >> 16);
}

// copy, when not null, receives next's samples as they are read.
void BlendBytesFrom(std::size_t first, const BYTE* previous, const BYTE* next, ByteWeights weights, BYTE* output,
                    BYTE* copy, std::size_t count) {
  if (copy && first < count) std::memcpy(copy + first, next + first, count - first);
  for (std::size_t i = first; i < count; ++i) {
    const auto sum =
        static_cast<std::uint16_t>(HighHalf(static_cast<std::uint16_t>(previous[i] << 8), weights.keep) +
                                   HighHalf(static_cast<std::uint16_t>(next[i] << 8), weights.toward) + kByteBias);
    output[i] = static_cast<BYTE>(sum >> 8);
  }
}

#if defined(__x86_64__)
// SSE2, which every x86-64 processor has, is enough: the blends are bound
// by memory, not by the width of the vectors.

// Both source rows are asked for this far ahead of the loop: with the
// processor's own prefetch alone the loop waits on their loads. A request
// past the end of a picture is only a hint, never a fault.
constexpr std::size_t kPrefetchAhead = 2048;

inline void PrefetchAhead(const BYTE* previous, const BYTE* next, std::size_t i) {
  _mm_prefetch(reinterpret_cast<const char*>(previous + i + kPrefetchAhead), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(next + i + kPrefetchAhead), _MM_HINT_T0);
}

// An even blend, the one of every doubled frame rate, is floor((a + b) / 2):
// the average rounded up less the low bit it rounded, three instructions
// for 16 samples and the same result as the general blend's.
void BlendHalfBytesSse2(const BYTE* previous, const BYTE* next, BYTE* output, BYTE* copy, std::size_t count) {
  const __m128i one = _mm_set1_epi8(1);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    PrefetchAhead(previous, next, i);
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous + i));
    const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + i));
    if (copy) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + i), to);
    const __m128i rounded = _mm_and_si128(_mm_xor_si128(from, to), one);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i), _mm_sub_epi8(_mm_avg_epu8(from, to), rounded));
  }
  BlendBytesFrom(i, previous, next, ByteWeightsOf(kHalfWeight), output, copy, count);
}

// Unpacking a byte above a zero byte gives the sample times 256 in a 16-bit
// lane, and the high half of an unsigned product is one instruction, which
// the compiler does not find in the plain loop by itself.
inline __m128i BlendLanes(__m128i from, __m128i to, __m128i keep, __m128i toward) {
  const __m128i sum = _mm_add_epi16(_mm_mulhi_epu16(from, keep), _mm_mulhi_epu16(to, toward));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(kByteBias)), 8);
}

void BlendBytesSse2(const BYTE* previous, const BYTE* next, ByteWeights weights, BYTE* output, BYTE* copy,
                    std::size_t count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set1_epi16(static_cast<short>(weights.keep));
  const __m128i toward = _mm_set1_epi16(static_cast<short>(weights.toward));
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    PrefetchAhead(previous, next, i);
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous + i));
    const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + i));
    if (copy) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + i), to);
    const __m128i low = BlendLanes(_mm_unpacklo_epi8(zero, from), _mm_unpacklo_epi8(zero, to), keep, toward);
    const __m128i high = BlendLanes(_mm_unpackhi_epi8(zero, from), _mm_unpackhi_epi8(zero, to), keep, toward);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i), _mm_packus_epi16(low, high));
  }
  BlendBytesFrom(i, previous, next, weights, output, copy, count);
}

void BlendBytes(const BYTE* previous, const BYTE* next, UINT weight, BYTE* output, BYTE* copy, std::size_t count) {
  if (weight == kHalfWeight)
    BlendHalfBytesSse2(previous, next, output, copy, count);
  else
    BlendBytesSse2(previous, next, ByteWeightsOf(weight), output, copy, count);
}
#else
void BlendBytes(const BYTE* previous, const BYTE* next, UINT weight, BYTE* output, BYTE* copy, std::size_t count) {
  BlendBytesFrom(0, previous, next, ByteWeightsOf(weight), output, copy, count);
}
#endif

// A plain loop the compiler vectorises for the processor's widest vectors
// where it has them.
CLONED_FOR_WIDE_VECTORS void BlendWords(const WORD* previous, const WORD* next, UINT weight, WORD* output,
                                        std::size_t count) {
  const UINT keep = (UINT{1} << kWordWeightBits) - weight;
  for (std::size_t i = 0; i < count; ++i)
    output[i] = static_cast<WORD>((std::uint64_t{previous[i]} * keep + std::uint64_t{next[i]} * weight + kWordBias) >>
                                  kWordWeightBits);
}

}  // namespace

RowBlender::RowBlender(INT samplesPerRow, bool wordSamples)
    : samples_(static_cast<std::size_t>(std::max(samplesPerRow, 0))), wordSamples_(wordSamples) {}

void RowBlender::SetWeight(INT64 sincePrevious, INT64 untilNext) {
  const int bits = wordSamples_ ? kWordWeightBits : kByteWeightBits;
  const double fraction = static_cast<double>(sincePrevious) / static_cast<double>(sincePrevious + untilNext);
  weight_ = static_cast<UINT>(std::llround(std::ldexp(fraction, bits)));
}

void RowBlender::Blend(const BYTE* previous, const BYTE* next, BYTE* output) const {
  BlendCopying(previous, next, output, nullptr);
}

void RowBlender::BlendCopying(const BYTE* previous, const BYTE* next, BYTE* output, BYTE* copy) const {
  if (!wordSamples_) {
    BlendBytes(previous, next, weight_, output, copy, samples_);
    return;
  }
  BlendWords(reinterpret_cast<const WORD*>(previous), reinterpret_cast<const WORD*>(next), weight_,
             reinterpret_cast<WORD*>(output), samples_);
  if (copy) std::memcpy(copy, next, samples_ * sizeof(WORD));
}
