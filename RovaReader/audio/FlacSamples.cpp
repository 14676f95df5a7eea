/*
 * Turns per-channel FLAC integers into interleaved samples of 8, 16 or 24 bits, or 32-bit floats.
 */
#include "RovaReader/audio/FlacSamples.h"

#include <cstring>

INT FlacContainerBits(INT bitsPerSample) {
  if (bitsPerSample <= 8) return 8;
  if (bitsPerSample <= 16) return 16;
  if (bitsPerSample <= 24) return 24;
  return 32;
}

void InterleaveFlacBlock(const std::int32_t* const channels[], INT channelCount, INT blocksize, INT bitsPerSample,
                         BYTE* output) {
  const INT container = FlacContainerBits(bitsPerSample);
  // 12-bit samples go into 16 bits with a shift of 4, so 2047 becomes 32752.
  const INT shift = container - bitsPerSample;
  const INT bytes = container / 8;
  for (INT i = 0; i < blocksize; ++i) {
    for (INT c = 0; c < channelCount; ++c) {
      // Shifting as unsigned keeps negative samples defined.
      const auto sample = static_cast<std::int32_t>(static_cast<std::uint32_t>(channels[c][i]) << shift);
      switch (container) {
        case 8:
          *output = static_cast<BYTE>(sample + 128);
          break;
        case 32: {
          // Dividing by 2 to the 31st maps the lowest sample to exactly -1.0; double holds every
          // 32-bit integer exactly before the rounding to float.
          const float value = static_cast<float>(static_cast<double>(sample) / 2147483648.0);
          std::memcpy(output, &value, sizeof value);
          break;
        }
        default:
          // Writes the low byte first, whatever the byte order of the machine.
          for (INT b = 0; b < bytes; ++b) output[b] = static_cast<BYTE>(static_cast<std::uint32_t>(sample) >> (8 * b));
          break;
      }
      output += bytes;
    }
  }
}
