#pragma once
// The payload of the avcC box: the decoder configuration of an H.264 track
// from the parameter sets collected by the video adaptation. NAL lengths are
// always 4 bytes.

#include <cstdint>
#include <vector>

#include "ZemMuxer/framework/StreamInfo.h"

namespace UMC {

// Profile, compatibility and level come from the first sequence set (when
// it is longer than 3 bytes), else from the description (level 30 for 0).
// At most 31 sequence and 255 picture sets fit the counts; sets of more
// than 65535 bytes cannot be carried and are left out.
std::vector<std::uint8_t> BuildAvcConfiguration(const std::vector<std::vector<std::uint8_t>>& sequenceSets,
                                                const std::vector<std::vector<std::uint8_t>>& pictureSets,
                                                const sVideoStreamInfo& description);

}  // namespace UMC
