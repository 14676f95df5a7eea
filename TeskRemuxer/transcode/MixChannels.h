#pragma once
// The channel mapping of decoded PCM: output channel j of every frame is the
// mean of the input channels k whose bit k is set in the mapping's mask j;
// an output channel without a bit is silent. Channels past the eighth and
// sample sizes other than 8, 16, 24 or 32 bits are silent. The output has the
// input's length and layout.

#include <cstdint>

#include "RovaAudioChannelMapping.h"

// out holds length bytes.
void MixChannels(const RovaAudioChannelMapping& mapping, std::uint32_t channels, std::uint32_t bitsPerSample,
                 const std::uint8_t* in, std::uint32_t length, std::uint8_t* out);
