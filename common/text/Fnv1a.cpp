/*
 * Mixes in one byte at a time, xor before multiply, modulo 2^64, then keeps the low half.
 */
#include "common/text/Fnv1a.h"

#include "platform/text/Utf.h"

std::uint32_t LowFnv1a64(const std::wstring& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::uint8_t byte : platform::WideToUtf16LeBytes(text)) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  return static_cast<std::uint32_t>(hash);
}
