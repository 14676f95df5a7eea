#pragma once
// A raw MPEG-1 audio layer I stream for the decoders to read, which no
// ffmpeg encoder makes: 48 kHz stereo at 384 kbit/s, each frame with its own
// bit allocations, scale factors and subband samples drawn from the seed.
// The samples come from no analysis of a real sound, which a decoder cannot
// tell: it only needs every field to be valid.

#include <cstdint>
#include <string>

// 384 sample frames per frame.
constexpr std::int64_t kMpegLayerOneFrameLength = 384;

// Writes `frames` frames to path; false when the file cannot be written.
bool WriteMpegLayerOneStream(const std::string& path, int frames, std::uint32_t seed);
