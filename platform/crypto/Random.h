#pragma once
// Cryptographically strong random bytes from OpenSSL's generator.

#include <cstdint>
#include <span>

namespace platform::crypto {

// False when the generator cannot deliver; the buffer is then not to be used.
bool RandomBytes(std::span<std::uint8_t> out);

}  // namespace platform::crypto
