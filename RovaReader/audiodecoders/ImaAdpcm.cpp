/*
 * Expands IMA ADPCM blocks to 16-bit samples with a predictor and a step index per channel. The
 * block header seeds both and supplies the first frame; each nibble after it passes through
 * ChannelState::Next, which yields one sample and adapts the step. No state outlives a block, so
 * blocks decode independently.
 */
#include "RovaReader/audiodecoders/ImaAdpcm.h"

#include <algorithm>

namespace {

constexpr INT kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr INT kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr INT kMaxStepIndex = 88;

struct ChannelState {
  INT predictor;
  INT index;

  // Bit 3 is the sign, the lower bits scale the step. From predictor 0 and index 0 (step 7),
  // nibble 7 adds 0 + 1 + 3 + 7 = 11 and moves the index to 8. The shifts truncate one by one, so
  // a single multiplication would give other samples.
  std::int16_t Next(INT nibble) {
    const INT step = kStepTable[index];
    INT diff = step >> 3;
    if (nibble & 1) diff += step >> 2;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 4) diff += step;
    predictor = std::clamp(nibble & 8 ? predictor - diff : predictor + diff, -32768, 32767);
    index = std::clamp(index + kIndexAdjust[nibble & 7], 0, kMaxStepIndex);
    return static_cast<std::int16_t>(predictor);
  }
};

}  // namespace

INT ImaAdpcmBlockFrames(size_t length, INT channels) {
  if (channels < 1 || channels > 2) return 0;
  const auto header = static_cast<size_t>(4 * channels);
  if (length < header) return 0;
  // A group round is as long as the headers: 1024 stereo bytes give 1 + 8 * (1016 / 8) = 1017
  // frames. Leftover bytes are ignored.
  return static_cast<INT>(1 + 8 * ((length - header) / header));
}

INT DecodeImaAdpcmBlock(const BYTE* block, size_t length, INT channels, std::int16_t* output) {
  const INT frames = ImaAdpcmBlockFrames(length, channels);
  if (frames == 0) return 0;
  ChannelState states[2]{};
  for (INT c = 0; c < channels; ++c) {
    const BYTE* header = block + 4 * c;
    states[c].predictor = static_cast<std::int16_t>(header[0] | header[1] << 8);
    states[c].index = header[2];
    // An index above 88 would read past kStepTable. When the second channel fails here, the first
    // one's sample is already in output.
    if (states[c].index > kMaxStepIndex || header[3] != 0) return 0;
    output[c] = static_cast<std::int16_t>(states[c].predictor);
  }
  const BYTE* group = block + 4 * channels;
  const INT groups = (frames - 1) / 8;
  for (INT g = 0; g < groups; ++g) {
    for (INT c = 0; c < channels; ++c, group += 4) {
      std::int16_t* out = output + (1 + 8 * g) * channels + c;
      for (INT b = 0; b < 4; ++b) {
        *out = states[c].Next(group[b] & 0x0F);
        out += channels;
        *out = states[c].Next(group[b] >> 4);
        out += channels;
      }
    }
  }
  return frames;
}
