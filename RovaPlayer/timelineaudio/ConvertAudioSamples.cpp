/*
 * Rewrites interleaved PCM one sample at a time, choosing the rule from the byte sizes of the two
 * sample formats. ConvertAudioSamples() clears the destination, then walks both buffers by their
 * own block align and hands each channel pair to ConvertSample(). Samples are read and written
 * through byte-wise helpers, so neither buffer needs to be aligned.
 */
#include "RovaPlayer/timelineaudio/ConvertAudioSamples.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The shift up puts the sign bit at bit 31, and the signed shift down spreads it: the bytes FF FF
// FF give -1, and 00 00 80 give -8388608.
std::int32_t Read24(const BYTE* sample) {
  const auto value = static_cast<std::uint32_t>(sample[0]) | static_cast<std::uint32_t>(sample[1]) << 8 |
                     static_cast<std::uint32_t>(sample[2]) << 16;
  // Sign-extended from bit 23.
  return static_cast<std::int32_t>(value << 8) >> 8;
}

void Write24(BYTE* sample, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  sample[0] = static_cast<BYTE>(bits);
  sample[1] = static_cast<BYTE>(bits >> 8);
  sample[2] = static_cast<BYTE>(bits >> 16);
}

std::int16_t Read16(const BYTE* sample) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(sample[0] | sample[1] << 8));
}

void Write16(BYTE* sample, std::int32_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  sample[0] = static_cast<BYTE>(bits);
  sample[1] = static_cast<BYTE>(bits >> 8);
}

float ReadFloat(const BYTE* sample) {
  float value = 0;
  std::memcpy(&value, sample, sizeof value);
  return value;
}

void WriteFloat(BYTE* sample, float value) { std::memcpy(sample, &value, sizeof value); }

// Rounded to nearest, halves away from zero, then held to lower .. upper;
// the upper limit first, so a value that is not a number ends at the lower.
std::int32_t RoundWithin(float value, float lower, float upper) {
  float rounded = std::round(value);
  if (rounded > upper) rounded = upper;
  if (!(rounded >= lower)) rounded = lower;
  return static_cast<std::int32_t>(rounded);
}

constexpr float kScale8 = 1.0f / 128.0f;
constexpr float kScale16 = 1.0f / 32768.0f;
constexpr float kScale24 = 1.0f / 8388608.0f;

void ConvertSample(const BYTE* in, INT inBytes, BYTE* out, INT outBytes) {
  // Equal sizes are copied bit for bit, so floats outside -1 to 1 are not clipped here.
  if (inBytes == outBytes) {
    if (inBytes >= 1 && inBytes <= 4) std::memcpy(out, in, static_cast<std::size_t>(inBytes));
    return;
  }
  // The two digits are the source and destination bytes: 24 is 16-bit to float. 8-bit samples are
  // centred on 128, so case 12 turns 0 into -32768, 128 into 0 and 255 into 32512.
  switch (inBytes * 10 + outBytes) {
    case 12:
      Write16(out, in[0] * 256 - 32768);
      return;
    case 13:
      Write24(out, (in[0] - 128) * 65536);
      return;
    case 14:
      WriteFloat(out, static_cast<float>(in[0] - 128) * kScale8);
      return;
    case 21:
      out[0] = static_cast<BYTE>((Read16(in) + 32768) >> 8);
      return;
    case 23:
      Write24(out, Read16(in) * 256);
      return;
    case 24:
      WriteFloat(out, static_cast<float>(Read16(in)) * kScale16);
      return;
    case 31:
      // Only the top byte is kept, moved from signed to unsigned: 0 becomes 128, and 0x80 wraps to
      // 0.
      out[0] = static_cast<BYTE>(in[2] + 128);
      return;
    case 32:
      out[0] = in[1];
      out[1] = in[2];
      return;
    case 34:
      WriteFloat(out, static_cast<float>(Read24(in)) * kScale24);
      return;
    case 41:
      // Silence gives 127.5, which rounds up to 128, the 8-bit middle.
      out[0] = static_cast<BYTE>(RoundWithin((ReadFloat(in) + 1.0f) * 127.5f, 0.0f, 255.0f));
      return;
    case 42:
      // Full scale 1.0 would give 32768, one too many for 16 bits, so it is held at 32767.
      Write16(out, RoundWithin(ReadFloat(in) * 32768.0f, -32768.0f, 32767.0f));
      return;
    case 43:
      Write24(out, RoundWithin(ReadFloat(in) * 8388608.0f, -8388608.0f, 8388607.0f));
      return;
    default:
      return;
  }
}

}  // namespace

INT ConvertAudioSamples(INT sampleFrames, const BYTE* source, IRovaAudioInfo* sourceFormat, BYTE* destination,
                        IRovaAudioInfo* destinationFormat) {
  // Rounded up to whole bytes, so 20-bit samples count as 3 bytes.
  const INT inBytes = (sourceFormat->GetBitsPerSample() + 7) / 8;
  const INT outBytes = (destinationFormat->GetBitsPerSample() + 7) / 8;
  const INT inChannels = sourceFormat->GetChannels();
  const INT outChannels = destinationFormat->GetChannels();
  const INT inAlign = sourceFormat->GetBlockAlign();
  const INT outAlign = destinationFormat->GetBlockAlign();
  if (sampleFrames <= 0 || outAlign <= 0) return 0;
  // Clearing first leaves channels without a source silent. It also means the two buffers must not
  // overlap.
  std::memset(destination, 0, static_cast<std::size_t>(sampleFrames) * static_cast<std::size_t>(outAlign));
  for (INT frame = 0; frame < sampleFrames; ++frame) {
    for (INT c = 0; c < inChannels && c < outChannels; ++c)
      ConvertSample(source + c * inBytes, inBytes, destination + c * outBytes, outBytes);
    if (inChannels == 1 && outChannels == 2) ConvertSample(source, inBytes, destination + outBytes, outBytes);
    source += inAlign;
    destination += outAlign;
  }
  return 0;
}
