#pragma once
// The ranges of the SDK's media type numbers, which its MPEG-2 and MP4
// demuxers share: video from 1 to 128, audio from 130 to 259.

#include <cstdint>

namespace platform::codecsdk {

constexpr bool IsVideoType(std::int32_t type) { return type >= 1 && type <= 128; }
constexpr bool IsAudioType(std::int32_t type) { return type >= 130 && type <= 259; }

}  // namespace platform::codecsdk
