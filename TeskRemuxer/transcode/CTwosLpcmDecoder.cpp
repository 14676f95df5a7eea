/*
 * Passes LPCM through in little-endian order, reversing the bytes of big-endian samples and
 * turning 32-bit integers into floats. Sample size and channel count stay the same.
 */
#include "TeskRemuxer/transcode/CTwosLpcmDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr std::uint16_t WAVE_FORMAT_FLOAT = 3;
}

std::uint32_t CTwosLpcmDecoder::Decode(const std::uint8_t* data, std::uint32_t length,
                                       platform::codecsdk::McAudioOutput& output) {
  const std::uint32_t bytes = description_.bitsPerSample / 8;
  // Whole samples only: of 7 bytes of 16-bit audio 6 are taken. Less than one sample gives 0,
  // which ends the caller's loop.
  const std::uint32_t taken = std::min(length, output.capacity) / bytes * bytes;
  if (bytes == 1 || !(description_.formatFlags & REMUX_AUDIO_BIG_ENDIAN)) {
    std::memcpy(output.pcm, data, taken);
  } else {
    for (std::uint32_t at = 0; at < taken; at += bytes)
      std::reverse_copy(data + at, data + at + bytes, output.pcm + at);
  }
  // Downstream 32-bit samples are floats; integer ones are made floats here.
  if (bytes == 4 && description_.formatTag != WAVE_FORMAT_FLOAT) {
    // Runs after the byte swap, on the output itself. The range maps to -1.0 up to 1.0:
    // -1073741824 becomes -0.5.
    for (std::uint32_t at = 0; at < taken; at += 4) {
      std::int32_t integer;
      std::memcpy(&integer, output.pcm + at, 4);
      const float value = static_cast<float>(integer / 2147483648.0);
      std::memcpy(output.pcm + at, &value, 4);
    }
  }
  output.capacity = taken;
  return taken;
}

platform::codecsdk::BufferStream* CreateTwosLpcmDecoder(const RemuxAudioInfo& description) {
  const std::uint32_t bits = description.bitsPerSample;
  // These sizes also keep the divisor in Decode from being 0.
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  auto* decoder = new (std::nothrow) CTwosLpcmDecoder(description);
  return decoder ? decoder->Face() : nullptr;
}
