#pragma once
// Start codes of an Annex-B (H.264, HEVC) or MPEG video byte stream.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace platform::codecsdk {

// The offset of the first 00 00 01 that starts at or after from, or the
// stream's size when none does. Sixteen positions are looked at a step: a
// start code needs two zero bytes in a row, which coded slices rarely hold,
// so the third byte is read only behind a pair of zeros.
inline std::size_t FindStartCode(std::span<const std::uint8_t> stream, std::size_t from) {
  const std::uint8_t* const data = stream.data();
  const std::size_t size = stream.size();
  std::size_t at = from;
#if defined(__x86_64__)
  const __m128i zero = _mm_setzero_si128();
  for (; at + 17 < size; at += 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
    auto pairs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(first, second), zero)));
    while (pairs != 0) {
      const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(pairs));
      if (data[candidate + 2] == 1) return candidate;
      pairs &= pairs - 1;
    }
  }
#endif
  for (; at + 2 < size; ++at) {
    if (data[at + 2] == 1 && data[at + 1] == 0 && data[at] == 0) return at;
  }
  return size;
}

}  // namespace platform::codecsdk
