#include "TeskRemuxer/transcode/CTwosLpcmDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>

std::uint32_t CTwosLpcmDecoder::Decode(const std::uint8_t* data, std::uint32_t length,
                                       platform::codecsdk::McAudioOutput& output) {
  const std::uint32_t bytes = description_.bitsPerSample / 8;
  const std::uint32_t taken = std::min(length, output.capacity) / bytes * bytes;
  if (bytes == 1 || !(description_.formatFlags & REMUX_AUDIO_BIG_ENDIAN)) {
    std::memcpy(output.pcm, data, taken);
  } else {
    for (std::uint32_t at = 0; at < taken; at += bytes)
      std::reverse_copy(data + at, data + at + bytes, output.pcm + at);
  }
  output.capacity = taken;
  return taken;
}

platform::codecsdk::BufferStream* CreateTwosLpcmDecoder(const RemuxAudioInfo& description) {
  const std::uint32_t bits = description.bitsPerSample;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  auto* decoder = new (std::nothrow) CTwosLpcmDecoder(description);
  return decoder ? decoder->Face() : nullptr;
}
