/*
 * Finds the lowest and highest value of each channel in 16-bit stereo PCM, by vectors where the
 * platform has them and frame by frame for the rest.
 */
#include "JovFilePlayer/timeline/waveform/StereoExtremes16.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

std::int16_t SampleAt(const std::uint8_t* at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

}  // namespace

StereoExtremes StereoExtremes16(const std::uint8_t* pcm, std::size_t frames) {
  // Reads the first frame without a test, so frames must be at least 1. ProcessChunk skips empty
  // windows before calling.
  StereoExtremes result{{SampleAt(pcm), SampleAt(pcm + 2)}, {SampleAt(pcm), SampleAt(pcm + 2)}};
  std::size_t done = 0;
#if defined(__x86_64__)
  // Four frames a vector, the left samples in the even lanes; the lanes are
  // folded onto the first pair at the end.
  if (frames >= 4) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pcm));
    __m128i hi = lo;
    // With 11 frames, the first load and one turn cover 8, and the plain loop takes the last 3.
    for (done = 4; done + 4 <= frames; done += 4) {
      const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pcm + 4 * done));
      lo = _mm_min_epi16(lo, values);
      hi = _mm_max_epi16(hi, values);
    }
    // The first shuffle swaps the halves and the second swaps neighbouring pairs. Both move whole
    // frames, so left is only ever compared with left.
    lo = _mm_min_epi16(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(1, 0, 3, 2)));
    hi = _mm_max_epi16(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(1, 0, 3, 2)));
    lo = _mm_min_epi16(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(2, 3, 0, 1)));
    hi = _mm_max_epi16(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(2, 3, 0, 1)));
    // The lowest 32 bits now hold the result, left in the lower half: 0xFFFE0005 means left 5 and
    // right -2.
    const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(lo));
    const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(hi));
    result.lo = {static_cast<std::int16_t>(low & 0xFFFF), static_cast<std::int16_t>(low >> 16)};
    result.hi = {static_cast<std::int16_t>(high & 0xFFFF), static_cast<std::int16_t>(high >> 16)};
  }
#endif
  for (; done < frames; ++done) {
    for (std::size_t c = 0; c < 2; ++c) {
      const std::int16_t value = SampleAt(pcm + 4 * done + 2 * c);
      result.lo[c] = std::min(result.lo[c], value);
      result.hi[c] = std::max(result.hi[c], value);
    }
  }
  return result;
}
