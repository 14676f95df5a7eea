#pragma once
// The track descriptions the writers read.

#include <cstdint>

namespace UMC {

struct sVideoStreamInfo {
  std::int32_t codedWidth = 0;
  std::int32_t codedHeight = 0;
  std::int32_t displayWidth = 0;
  std::int32_t displayHeight = 0;
  // Carried from the caller's record; no writer reads it.
  std::int32_t copiedValue = -1;
  std::uint32_t bitrate = 0;  // bit/s
  std::uint32_t aspectHorizontal = 0;
  std::uint32_t aspectVertical = 0;
  double frameRate = 0;
  double duration = 0;  // seconds
  // 0 progressive, 2 top field first, 3 bottom field first.
  std::int32_t interlace = 0;
  // 17 MPEG-1, 18 MPEG-2, 20 MPEG-4 part 2, 384 H.264, 512 HEVC.
  std::int32_t streamType = 0;
  std::int32_t streamSubtype = 0;
  std::int32_t streamId = 0;
  std::int32_t profile = 0;
  std::int32_t level = 0;
};

struct sAudioStreamInfo {
  std::int32_t channels = 0;
  std::int32_t samplingRate = 0;
  std::uint32_t bitrate = 0;  // bit/s
  std::int32_t bitsPerSample = 0;
  double duration = 0;  // seconds
  std::int32_t streamType = 0;
  std::int32_t streamSubtype = 0;
  std::int32_t streamId = 0;
};

// Divides both terms by their greatest common divisor (Euclid's algorithm);
// 0:0 stays 0:0 and n:0 becomes 1:0.
void ReduceRatio(std::uint32_t& horizontal, std::uint32_t& vertical);

}  // namespace UMC
