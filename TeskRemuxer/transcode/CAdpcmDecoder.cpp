/*
 * Expands IMA ADPCM blocks into interleaved 16-bit PCM. CreateAdpcmDecoder admits only block
 * layouts that divide evenly, and the constructor and the loops rely on that. Decode checks room
 * and length, then DecodeBlock reads the channel headers and runs Expand over the nibbles. The
 * state is rebuilt from the headers of each block, so damage in one block does not reach the next.
 */
#include "TeskRemuxer/transcode/CAdpcmDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Indexed by ChannelState::index, which the header check and the clamp in Expand hold within
// 0..88.
constexpr std::int16_t STEPS[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the nibble's low three bits: small differences shrink the step, large ones grow it.
constexpr int INDEX_CHANGES[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr std::uint32_t HEADER_BYTES = 4;
constexpr std::uint32_t GROUP_BYTES = 4;

struct ChannelState {
  int predictor;
  int index;
};

// Bit 3 is the sign, the low bits the size. From predictor 0 and index 0 (step 7), nibble 7 gives
// 15 * 7 >> 3 = 13 and moves the index to 8, so the next step is 16; nibble 15 would give -13.
std::int16_t Expand(ChannelState& state, unsigned nibble) {
  // The exact form of the shifted sum (step/8 + step/4 + ...) that the
  // reference tables round.
  const int step = STEPS[state.index];
  const int difference = ((2 * static_cast<int>(nibble & 7) + 1) * step) >> 3;
  state.predictor = std::clamp(nibble & 8 ? state.predictor - difference : state.predictor + difference, -32768, 32767);
  state.index = std::clamp(state.index + INDEX_CHANGES[nibble & 7], 0, 88);
  return static_cast<std::int16_t>(state.predictor);
}

}  // namespace

// The header holds one sample and each body byte two: a mono block of 256 bytes gives 252 * 2 + 1
// = 505. Zero channels would divide by zero, so they must be refused beforehand.
CAdpcmDecoder::CAdpcmDecoder(const RemuxAudioInfo& description)
    : COwnAudioDecoder(description),
      channels_(description.channels),
      blockSize_(description.blockAlign),
      samplesPerChannel_((blockSize_ - HEADER_BYTES * channels_) / channels_ * 2 + 1) {}

// On false, pcm may already hold some channels' first samples; Decode overwrites them with
// silence.
bool CAdpcmDecoder::DecodeBlock(const std::uint8_t* block, std::int16_t* pcm) const {
  std::vector<ChannelState> states(channels_);
  for (std::uint32_t c = 0; c < channels_; ++c) {
    const std::uint8_t* header = block + c * HEADER_BYTES;
    if (header[2] > 88 || header[3] != 0) return false;
    states[c] = {static_cast<std::int16_t>(header[0] | (header[1] << 8)), header[2]};
    // The header's predictor is itself the channel's first output sample.
    pcm[c] = static_cast<std::int16_t>(states[c].predictor);
  }
  const std::uint8_t* groups = block + HEADER_BYTES * channels_;
  // Leaves out the header sample; a group holds eight: 504 / 8 = 63 groups for a 256-byte mono
  // block.
  const std::uint32_t groupCount = (samplesPerChannel_ - 1) / (GROUP_BYTES * 2);
  for (std::uint32_t g = 0; g < groupCount; ++g) {
    for (std::uint32_t c = 0; c < channels_; ++c) {
      const std::uint8_t* group = groups + (g * channels_ + c) * GROUP_BYTES;
      for (std::uint32_t b = 0; b < GROUP_BYTES; ++b) {
        // Sample 0 came from the header, so group 1, byte 2 fills samples 13 and 14.
        const std::uint32_t sample = 1 + g * GROUP_BYTES * 2 + b * 2;
        pcm[sample * channels_ + c] = Expand(states[c], group[b] & 0x0F);
        pcm[(sample + 1) * channels_ + c] = Expand(states[c], group[b] >> 4);
      }
    }
  }
  return true;
}

std::uint32_t CAdpcmDecoder::Decode(const std::uint8_t* data, std::uint32_t length,
                                    platform::codecsdk::McAudioOutput& output) {
  const std::uint32_t decoded = DecodedBlockSize();
  // Taking nothing makes the transcoding stream end its unit.
  if (output.capacity < decoded) {
    output.capacity = 0;
    return 0;
  }
  // A block is whole or refused; its silence keeps the audio's length.
  auto* pcm = reinterpret_cast<std::int16_t*>(output.pcm);
  if (length < blockSize_ || !DecodeBlock(data, pcm)) std::memset(output.pcm, 0, decoded);
  output.capacity = decoded;
  // A short tail is taken whole, so the caller's loop does not meet it again.
  return std::min(length, blockSize_);
}

platform::codecsdk::BufferStream* CreateAdpcmDecoder(const RemuxAudioInfo& description) {
  const std::uint32_t channels = description.channels;
  if (description.bitsPerSample != 4 || channels == 0) return nullptr;
  // Whole groups after the headers: the layout has no partial group.
  const std::uint32_t body =
      description.blockAlign > HEADER_BYTES * channels ? description.blockAlign - HEADER_BYTES * channels : 0;
  // In stereo the body must be a multiple of 8 bytes, one group for each channel.
  if (body == 0 || body % (GROUP_BYTES * channels) != 0) return nullptr;
  auto* decoder = new (std::nothrow) CAdpcmDecoder(description);
  return decoder ? decoder->Face() : nullptr;
}
