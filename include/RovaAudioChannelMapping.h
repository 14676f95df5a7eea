#pragma once
// The audio channel map that remux jobs and job descriptions carry: the
// readers' 16-byte map. A mode other than 0 enables it; output channel j
// takes the mean of the source channels k whose bit k is set in
// sourceBits[j]. At most eight channels are mapped.

#include "RovaReaderControls.h"

using RovaAudioChannelMapping = AUDIO_CHANNEL_MAP;
