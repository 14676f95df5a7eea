#pragma once
// The smallest and largest sample of each channel of interleaved 16-bit
// little-endian stereo, taken straight from the PCM rather than from lists
// split by channel: the shape of nearly all sound, whose windows the cache
// writer reduces for every point.

#include <array>
#include <cstddef>
#include <cstdint>

struct StereoExtremes {
  std::array<std::int16_t, 2> lo;
  std::array<std::int16_t, 2> hi;
};

// frames is at least 1.
StereoExtremes StereoExtremes16(const std::uint8_t* pcm, std::size_t frames);
