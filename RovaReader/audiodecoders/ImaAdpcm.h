#pragma once
// IMA ADPCM blocks in the layout WAVE files use: per channel a 4-byte
// header (first sample, step index, a zero byte), then groups of 4 bytes
// per channel, each giving 8 samples of its channel, low nibble first.

#include <cstddef>
#include <cstdint>

#include "platform/win/Types.h"

// The sample frames a block of length bytes decodes to; 0 when it is too
// short for the headers or channels is not 1 or 2.
INT ImaAdpcmBlockFrames(size_t length, INT channels);

// Decodes one block into interleaved 16-bit samples (room for
// ImaAdpcmBlockFrames frames). The frames written; 0 for a bad block (too
// short, a step index above 88 or a non-zero reserved byte).
INT DecodeImaAdpcmBlock(const BYTE* block, size_t length, INT channels, std::int16_t* output);
