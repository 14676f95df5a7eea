/*
 * Fills a buffer from OpenSSL's generator, refusing sizes beyond its int length; an empty buffer
 * succeeds without calling it.
 */
#include "platform/crypto/Random.h"

#include <openssl/rand.h>

#include <climits>

namespace platform::crypto {

bool RandomBytes(std::span<std::uint8_t> out) {
  if (out.size() > INT_MAX) return false;
  return out.empty() || RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

}  // namespace platform::crypto
