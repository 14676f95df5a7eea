#pragma once
// How decoded FLAC samples are handed out in the engine's PCM convention:
// 4 to 8 bits as unsigned bytes (as WAVE keeps them), 9 to 16 and 17 to 24
// bits as little-endian integers of 16 and 24 bits, and 25 to 32 bits as
// floats of full scale 1.0. Samples narrower than their container are
// shifted up into it, so 12-bit audio plays at the level of 16-bit audio.

#include <cstdint>

#include "platform/win/Types.h"

// The bits per sample of the container for a stream's bits per sample.
INT FlacContainerBits(INT bitsPerSample);

// Interleaves blocksize samples of each channel into output, which holds
// blocksize frames of the container.
void InterleaveFlacBlock(const std::int32_t* const channels[], INT channelCount, INT blocksize, INT bitsPerSample,
                         BYTE* output);
