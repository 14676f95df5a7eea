/*
 * Does the sample arithmetic on interleaved PCM by way of one common form: ReadSample lifts a
 * sample of 1 to 4 bytes to a signed 32-bit value, the change is made there, and WriteSample
 * lowers it to the target width. Fades and level rewrite a block in place, while conversion and
 * mixing read one buffer and write another. The fade state is filled by SetupAudioFade and then
 * advanced by ApplyAudioFade, so the blocks of a section must be passed once each and in order.
 */
#include "JovExEncode/audiopath/AudioSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kTopScale = 2147483648.0;  // 2^31

// Both limits fit exactly in a double, so clamping before the cast keeps an over-range value from
// overflowing the integer.
std::int32_t Saturate(double value) {
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(value, kLowest, kHighest));
}

// Walks the block sample by sample, so change runs once per channel of a frame; i / channels gives
// it the frame index. With 2 channels, samples 6 and 7 both belong to frame 3.
template <typename Change>
void ForEachSample(INT count, const AudioLayout& layout, BYTE* data, Change change) {
  const INT bytes = layout.BytesPerSample();
  BYTE* sample = data;
  for (INT i = 0; i < count * layout.channels; ++i, sample += bytes)
    WriteSample(sample, bytes, change(i / layout.channels, ReadSample(sample, bytes)));
}

}  // namespace

std::int32_t ReadSample(const BYTE* sample, INT bytesPerSample) {
  switch (bytesPerSample) {
    case 1:
      // Flipping the top bit turns unsigned into signed: 128 becomes 0, 255 becomes 0x7F000000 and
      // 0 becomes the lowest value.
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(sample[0] ^ 0x80) << 24);
    case 2:
      return static_cast<std::int32_t>(std::uint32_t{sample[0]} << 16 | std::uint32_t{sample[1]} << 24);
    case 3:
      return static_cast<std::int32_t>(std::uint32_t{sample[0]} << 8 | std::uint32_t{sample[1]} << 16 |
                                       std::uint32_t{sample[2]} << 24);
    case 4: {
      float value;
      std::memcpy(&value, sample, sizeof value);
      // A float of exactly 1.0 scales to 2147483648, one above the highest integer, and saturates
      // to 2147483647.
      return Saturate(static_cast<double>(value) * kTopScale);
    }
    default:
      return 0;
  }
}

// Narrower integer widths keep the top bytes and drop the rest without rounding or dither. An
// unsupported width leaves the destination bytes untouched, where ReadSample gives 0.
void WriteSample(BYTE* sample, INT bytesPerSample, std::int32_t value) {
  const auto raw = static_cast<std::uint32_t>(value);
  switch (bytesPerSample) {
    case 1:
      sample[0] = static_cast<BYTE>((raw >> 24) ^ 0x80);
      break;
    case 2:
      sample[0] = static_cast<BYTE>(raw >> 16);
      sample[1] = static_cast<BYTE>(raw >> 24);
      break;
    case 3:
      sample[0] = static_cast<BYTE>(raw >> 8);
      sample[1] = static_cast<BYTE>(raw >> 16);
      sample[2] = static_cast<BYTE>(raw >> 24);
      break;
    case 4: {
      const auto floating = static_cast<float>(value / kTopScale);
      std::memcpy(sample, &floating, sizeof floating);
      break;
    }
    default:
      break;
  }
}

void SetupAudioFade(INT fadeInMs, INT fadeOutMs, INT64 samplesPerSecond, INT64 inSample, INT64 outSample,
                    _AUDIO_FADE_INFO& fade) {
  // At 48000 samples per second, 500 ms gives 24000 samples and a step of 100 / 24000 percent. A
  // negative or zero time gives 0 samples and leaves the defaults, which mean no fade.
  const INT64 fadeIn = samplesPerSecond * std::max(fadeInMs, 0) / 1000;
  if (fadeIn != 0) {
    fade.fadeInEnd = inSample + fadeIn;
    fade.fadeInStep = 100.0 / static_cast<double>(fadeIn);
    fade.fadeInGain = 0;
  }
  const INT64 fadeOut = samplesPerSecond * std::max(fadeOutMs, 0) / 1000;
  if (fadeOut != 0) {
    fade.fadeOutStart = outSample - fadeOut;
    fade.fadeOutStep = 100.0 / static_cast<double>(fadeOut);
    // When the fade-out would start before position 0, the gain starts where the ramp would
    // already be there. With outSample 400 and a fade of 1000 samples, the start is -600, the step
    // 0.1 and the gain 100 - 60 = 40.
    fade.fadeOutGain =
        fade.fadeOutStart < 0 ? 100.0 - static_cast<double>(-fade.fadeOutStart) * fade.fadeOutStep : 100.0;
  }
}

INT ApplyAudioFade(INT64 start, INT count, const AudioLayout& layout, _AUDIO_FADE_INFO& fade, BYTE* data) {
  if (fade.fadeInEnd < start && start + count < fade.fadeOutStart) return 1;
  double gain = 100.0;
  // The gain may step only once per frame, not once per channel; otherwise stereo would fade twice
  // as fast and its two channels would differ.
  INT64 gained = -1;  // the position gain belongs to
  ForEachSample(count, layout, data, [&](INT frame, std::int32_t value) {
    const INT64 position = start + frame;
    if (position != gained) {
      gained = position;
      if (position < fade.fadeInEnd) {
        gain = fade.fadeInGain;
        fade.fadeInGain += fade.fadeInStep;
        // Where the two fades overlap, both ramps move on and the lower gain is used.
        if (position > fade.fadeOutStart) {
          gain = std::min(gain, fade.fadeOutGain);
          fade.fadeOutGain -= fade.fadeOutStep;
        }
      } else if (position <= fade.fadeOutStart) {
        gain = 100.0;
      } else {
        gain = fade.fadeOutGain;
        fade.fadeOutGain -= fade.fadeOutStep;
      }
    }
    // Full gain returns the value as it is, without a trip through floating point.
    if (gain >= 100.0) return value;
    // The clamp keeps frames past the end of the fade-out at silence, since the stored gain goes
    // on falling below 0 and would invert the signal.
    return Saturate(static_cast<double>(value) * std::clamp(gain, 0.0, 100.0) / 100.0);
  });
  return 0;
}

void ApplyAudioLevel(INT level, INT count, const AudioLayout& layout, BYTE* data) {
  if (level == 0) return;
  // level / 10 is decibels and a further / 20 gives the amplitude exponent: level -200 is -20 dB,
  // a factor of 0.1.
  const double gain = std::pow(10.0, std::clamp(level, -10000, 10000) / 10.0 / 20.0);
  ForEachSample(count, layout, data,
                [gain](INT, std::int32_t value) { return Saturate(static_cast<double>(value) * gain); });
}

void ConvertAudioFormat(INT count, const BYTE* source, const AudioLayout& from, BYTE* destination,
                        const AudioLayout& to) {
  const INT fromBytes = from.BytesPerSample(), toBytes = to.BytesPerSample();
  std::memset(destination, 0, static_cast<size_t>(count) * static_cast<size_t>(to.BlockAlign()));
  const bool monoToStereo = from.channels == 1 && to.channels == 2;
  for (INT i = 0; i < count; ++i) {
    const BYTE* in = source + static_cast<size_t>(i) * static_cast<size_t>(from.BlockAlign());
    BYTE* out = destination + static_cast<size_t>(i) * static_cast<size_t>(to.BlockAlign());
    for (INT j = 0; j < std::min(from.channels, to.channels); ++j)
      WriteSample(out + j * toBytes, toBytes, ReadSample(in + j * fromBytes, fromBytes));
    // The loop above has filled only channel 0, so the second channel is written here from the
    // same mono sample.
    if (monoToStereo) WriteSample(out + toBytes, toBytes, ReadSample(in, fromBytes));
    // Channels the source lacks stay silent (an unsigned 8-bit silence is 128).
    for (INT j = std::min(from.channels, to.channels) + (monoToStereo ? 1 : 0); j < to.channels; ++j)
      WriteSample(out + j * toBytes, toBytes, 0);
  }
}

void MixAudioChannels(INT count, const BYTE* source, const AudioLayout& from, BYTE* destination, const AudioLayout& to,
                      const AUDIO_CHANNEL_MAP& map) {
  const INT fromBytes = from.BytesPerSample(), toBytes = to.BytesPerSample();
  for (INT i = 0; i < count; ++i) {
    const BYTE* in = source + static_cast<size_t>(i) * static_cast<size_t>(from.BlockAlign());
    BYTE* out = destination + static_cast<size_t>(i) * static_cast<size_t>(to.BlockAlign());
    for (INT j = 0; j < to.channels; ++j) {
      INT64 sum = 0;
      INT used = 0;
      // Outputs past the end of the map get no source bits and so come out silent, instead of
      // reading beyond the array.
      const BYTE bits = j < AUDIO_CHANNEL_MAP_OUTPUTS ? map.sourceBits[j] : 0;
      // The map holds one byte of bits per output, so only the first 8 source channels can take
      // part.
      for (INT k = 0; k < std::min(from.channels, 8); ++k)
        if (bits & (1u << k)) {
          sum += ReadSample(in + k * fromBytes, fromBytes);
          ++used;
        }
      // The 64-bit sum cannot overflow with at most 8 samples. Bits 0x03 over samples 1000 and
      // 3000 give 4000 / 2 = 2000; taking the mean keeps the result in range without saturation.
      WriteSample(out + j * toBytes, toBytes, used ? static_cast<std::int32_t>(sum / used) : 0);
    }
  }
}
