#pragma once
// The settings of a WebM track, as libwebm's mkvmuxer takes them: the codec
// and what the codec needs the container to state.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::webm {

struct AudioTrackSettings {
  std::string codecId;  // "A_OPUS"
  int bitDepth = 0;
  std::vector<std::uint8_t> codecPrivate;
  std::uint64_t codecDelayNs = 0;
  std::uint64_t seekPreRollNs = 0;
};

struct VideoTrackSettings {
  std::string codecId;  // "V_VP9"
  double frameRate = 0;
  std::uint64_t defaultDurationNs = 0;
};

}  // namespace platform::webm
