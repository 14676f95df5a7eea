#pragma once
// The flags of a sample on its way into an MP4 file (MediaData::GetFlags).

#include <cstdint>

namespace UMC {

// A key picture: a sync sample of its track.
constexpr std::int32_t kKeyFrameFlag = 0x4;

}  // namespace UMC
