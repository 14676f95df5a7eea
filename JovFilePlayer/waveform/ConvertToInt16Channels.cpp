/*
 * Splits interleaved PCM into one 16-bit vector per channel. Each value is located by its frame
 * and channel, converted by Sample according to its bit depth, and clamped where the conversion
 * can leave the 16-bit range.
 */
#include "JovFilePlayer/waveform/ConvertToInt16Channels.h"

#include <cmath>
#include <cstring>

namespace {

std::int16_t Clamp16(double value) {
  // Upper bound first, so NaN ends at the lower bound.
  if (!(value < 32767.0)) return value >= 32767.0 ? 32767 : -32768;
  if (value <= -32768.0) return -32768;
  return static_cast<std::int16_t>(value);
}

std::int16_t Sample(const std::uint8_t* at, std::uint32_t bits) {
  switch (bits) {
    case 8:
      // Unsigned 8-bit audio is centred on 128: 128 * 257 - 32896 = 0 and 255 gives 32639. The
      // value 0 gives -32896, which the clamp raises to -32768.
      return Clamp16(at[0] * 257.0 - 32896.0);
    case 16:
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
    case 24:
      // Keeps the upper two of the three little-endian bytes; the lowest is dropped without
      // rounding.
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[1] | (at[2] << 8)));
    case 32: {
      float value = 0;
      // Copied because the bytes need not be aligned for a float.
      std::memcpy(&value, at, sizeof value);
      return Clamp16(std::round(static_cast<double>(value) * 32767.0));
    }
    default:
      return 0;
  }
}

}  // namespace

std::vector<std::vector<std::int16_t>> ConvertToInt16Channels(const std::uint8_t* pcm, std::size_t samples,
                                                              std::uint32_t channels, std::uint32_t bitsPerSample) {
  // Filled with zeros up front, so an unsupported depth or a null buffer yields silence of the
  // full length.
  std::vector<std::vector<std::int16_t>> out(channels, std::vector<std::int16_t>(samples, 0));
  const bool known = bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
  if (!known || pcm == nullptr) return out;
  const std::size_t width = bitsPerSample / 8;
  // samples counts per channel, so pcm must hold samples * channels * width bytes. In 16-bit
  // stereo, frame 3 of channel 1 starts at byte (3 * 2 + 1) * 2 = 14.
  for (std::size_t i = 0; i < samples; ++i)
    for (std::uint32_t c = 0; c < channels; ++c) out[c][i] = Sample(pcm + (i * channels + c) * width, bitsPerSample);
  return out;
}
