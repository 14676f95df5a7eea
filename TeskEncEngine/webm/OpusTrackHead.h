#pragma once
// What a WebM Opus track needs beside its frames: the OpusHead identification
// header as codec private data (version 1, channels, pre-skip at 48 kHz,
// the input rate, gain 0, mapping family 0) and the codec delay the
// pre-skip stands for. The pre-skip is libopus's lookahead for an encoder
// of the engine's settings (audio application, that rate and channel count).

#include <cstdint>
#include <optional>
#include <vector>

struct OpusTrackHead {
  std::vector<std::uint8_t> codecPrivate;
  std::uint64_t codecDelayNs = 0;
};

// None when libopus refuses the rate or channel count.
std::optional<OpusTrackHead> MakeOpusTrackHead(int samplingRate, int channels);
