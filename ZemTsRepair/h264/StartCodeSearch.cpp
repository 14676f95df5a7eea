#include "ZemTsRepair/h264/StartCodeSearch.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace UMC {

std::size_t FindStartCodePrefix(const std::uint8_t* bytes, std::size_t from, std::size_t end) {
  std::size_t at = from;
#if defined(__x86_64__)
  // Sixteen positions a step: a start code needs two zero bytes in a row,
  // which coded data almost never holds, so the third byte is looked at
  // only where a pair of zeros is.
  const __m128i zero = _mm_setzero_si128();
  for (; at + 17 < end; at += 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
    auto pairs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(first, second), zero)));
    while (pairs != 0) {
      const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(pairs));
      if (bytes[candidate + 2] == 1) return candidate;
      pairs &= pairs - 1;
    }
  }
#endif
  for (; at + 2 < end; ++at) {
    if (bytes[at + 2] == 1 && bytes[at + 1] == 0 && bytes[at] == 0) return at;
  }
  return end;
}

}  // namespace UMC
