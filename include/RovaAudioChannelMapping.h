#pragma once
// The audio channel map that remux jobs and job descriptions carry: output
// channel j takes the mean of the source channels k whose bit k is set in
// sourceMask[j]. At most eight channels are mapped.

#include <cstdint>

#include "platform/win/Types.h"

struct RovaAudioChannelMapping {
  INT bEnabled;  // 0: the audio keeps its channels
  INT Channels;
  std::uint8_t sourceMask[8];
};
static_assert(sizeof(RovaAudioChannelMapping) == 16);
