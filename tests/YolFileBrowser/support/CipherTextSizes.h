#pragma once
// The sizes of the requests the password cipher makes for the texts it
// hands back, for tests that refuse one of them (support/RefusedAllocations.h).
// A text of length characters is taken as that many UTF-16 units.

#include <cstddef>

// The wide text it is stored as: its enciphered bytes in Base64.
inline std::size_t EncipheredTextBytes(std::size_t length) {
  const std::size_t blocks = 2 * length / 16 + 1;
  const std::size_t base64 = (blocks * 16 + 2) / 3 * 4;
  return (base64 + 1) * sizeof(wchar_t);
}

// The wide text it reads as once deciphered.
inline std::size_t DecipheredTextBytes(std::size_t length) { return (length + 1) * sizeof(wchar_t); }
