#pragma once
// What the AAC encoder (AacEncoderCore.h) can encode: mono or stereo 16-bit
// PCM at a rate ADTS can state, at one of the SDK's bitrate codes.

#include <cstdint>

namespace platform::codecsdk {

// Bits per second of a bitrate code (11 = 32 kbit/s ... 25 = 384 kbit/s), 0
// for a code the encoder does not know.
std::int32_t AacBitrateOfCode(std::int32_t code);

bool AacEncoderTakes(int channels, int bitsPerSample, std::int32_t bitrateCode, int samplingRate);

}  // namespace platform::codecsdk
