#pragma once
// Start codes of an Annex-B (H.264, HEVC) or MPEG video byte stream.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace platform::codecsdk {

// The offset of the first 00 00 01 that starts at or after from, or the
// stream's size when none does. memchr finds the 0x01 bytes, which are rare
// in coded slices, so a scan rarely looks at single bytes.
inline std::size_t FindStartCode(std::span<const std::uint8_t> stream, std::size_t from) {
  const std::uint8_t* const data = stream.data();
  for (std::size_t i = from + 2; i < stream.size();) {
    const void* one = std::memchr(data + i, 0x01, stream.size() - i);
    if (!one) break;
    i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(one) - data);
    if (data[i - 1] == 0 && data[i - 2] == 0) return i - 2;
    ++i;
  }
  return stream.size();
}

}  // namespace platform::codecsdk
