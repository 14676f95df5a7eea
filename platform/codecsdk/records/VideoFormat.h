#pragma once
// The codec SDK's description of a compressed video stream, as its demuxers
// and decoders report it.

#include <cstdint>

namespace platform::codecsdk {

// Interlace flags.
constexpr std::uint32_t kMcInterlaced = 0x01;
constexpr std::uint32_t kMcBottomFieldFirst = 0x20;

struct McVideoFormat {
  std::uint16_t profile;
  std::uint16_t level;
  std::uint32_t reserved4;
  std::uint32_t bitrate;  // bits per second
  std::uint32_t reserved12;
  std::int64_t averageTimePerFrame;  // 100-ns units
  std::int32_t width;
  std::int32_t height;
  std::int32_t pictureAspectX;  // 0 when not signalled
  std::int32_t pictureAspectY;
  std::uint32_t reserved40;
  std::uint32_t interlaceFlags;
};
static_assert(sizeof(McVideoFormat) == 48);

}  // namespace platform::codecsdk
