#pragma once
// The 44-byte header of a PCM WAVE file: 'RIFF', 'fmt ' with the PCM
// format, 'data' with its byte count. Little-endian.

#include <array>
#include <cstdint>

#include "RovaAudio.h"

namespace wave {

constexpr std::size_t kHeaderBytes = 44;
// The most data bytes a header can state: the RIFF size is the data
// count + 36 in 32 bits.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// dataBytes must not pass kMaxDataBytes.
std::array<std::uint8_t, kHeaderBytes> MakeHeader(IRovaAudioInfo& format, std::uint32_t dataBytes);

}  // namespace wave
