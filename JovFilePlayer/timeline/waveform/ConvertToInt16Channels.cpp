/*
 * Splits interleaved PCM into one 16-bit list per channel, choosing the decoder once per call by
 * sample width and not once per sample.
 */
#include "JovFilePlayer/timeline/waveform/ConvertToInt16Channels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::int16_t Clamp16(double value) {
  // Upper bound first, so NaN ends at the lower bound.
  if (!(value < 32767.0)) return value >= 32767.0 ? 32767 : -32768;
  if (value <= -32768.0) return -32768;
  // The cast cuts toward zero, so 12.7 becomes 12. From32 rounds beforehand for that reason.
  return static_cast<std::int16_t>(value);
}

// Maps 128 to 0 and 255 to 32639, while 0 gives -32896 and is clamped to -32768.
std::int16_t From8(const std::uint8_t* at) { return Clamp16(at[0] * 257.0 - 32896.0); }

std::int16_t From16(const std::uint8_t* at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

// Keeps the upper two bytes and drops the lowest: 56 34 12 becomes 0x1234.
std::int16_t From24(const std::uint8_t* at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[1] | (at[2] << 8)));
}

std::int16_t From32(const std::uint8_t* at) {
  float value = 0;
  std::memcpy(&value, at, sizeof value);
  // 1.0 gives 32767 and 0.5 gives 16384. Values beyond full scale, such as 1.5, are clamped
  // instead of wrapping around.
  return Clamp16(std::round(static_cast<double>(value) * 32767.0));
}

// One loop per sample width.
template <std::size_t Width, std::int16_t (*Convert)(const std::uint8_t*)>
void Split(const std::uint8_t* pcm, std::size_t samples, std::vector<std::vector<std::int16_t>>& out) {
  // For 24-bit stereo the stride is 6 bytes and the second channel starts at byte 3.
  const std::size_t stride = out.size() * Width;
  for (std::size_t c = 0; c < out.size(); ++c) {
    std::int16_t* to = out[c].data();
    const std::uint8_t* from = pcm + c * Width;
    for (std::size_t i = 0; i < samples; ++i, from += stride) to[i] = Convert(from);
  }
}

}  // namespace

void ConvertToInt16Channels(const std::uint8_t* pcm, std::size_t samples, std::uint32_t channels,
                            std::uint32_t bitsPerSample, std::vector<std::vector<std::int16_t>>& out) {
  out.resize(channels);
  // Split writes through bare pointers, so the lists need their full length first.
  for (std::vector<std::int16_t>& values : out) values.resize(samples);
  if (pcm == nullptr) bitsPerSample = 0;
  switch (bitsPerSample) {
    case 8:
      Split<1, From8>(pcm, samples, out);
      break;
    case 16:
      Split<2, From16>(pcm, samples, out);
      break;
    case 24:
      Split<3, From24>(pcm, samples, out);
      break;
    case 32:
      Split<4, From32>(pcm, samples, out);
      break;
    default:
      for (std::vector<std::int16_t>& values : out) std::fill(values.begin(), values.end(), std::int16_t{0});
      break;
  }
}
