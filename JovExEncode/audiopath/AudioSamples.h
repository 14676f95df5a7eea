#pragma once
// Sample arithmetic of the encode process's audio path on interleaved PCM:
// fades, the level, and the change of sample width and channel layout.
// Samples are read as this system's readers deliver them: 8-bit unsigned
// around 128, 16- and 24-bit signed little-endian integers, 32-bit IEEE
// floats; every width is worked on as a signed 32-bit value in its top bytes.

#include <cstdint>

#include "RovaReaderControls.h"
#include "platform/win/Types.h"

struct AudioLayout {
  INT channels = 0;
  INT bitsPerSample = 0;
  INT BytesPerSample() const { return (bitsPerSample + 7) / 8; }
  INT BlockAlign() const { return BytesPerSample() * channels; }
};

// One sample as a 32-bit value in its top bytes, and back (saturated for
// the float width).
std::int32_t ReadSample(const BYTE* sample, INT bytesPerSample);
void WriteSample(BYTE* sample, INT bytesPerSample, std::int32_t value);

// A section's fades, in sample positions of the source.
struct _AUDIO_FADE_INFO {
  INT64 fadeInEnd = 0;
  INT64 fadeOutStart = INT64_MAX;
  double fadeInStep = 0;
  double fadeOutStep = 0;
  double fadeInGain = 0;
  double fadeOutGain = 100.0;
};

// The fades of a section from inSample to outSample at samplesPerSecond
// samples of the source per second of output.
void SetupAudioFade(INT fadeInMs, INT fadeOutMs, INT64 samplesPerSecond, INT64 inSample, INT64 outSample,
                    _AUDIO_FADE_INFO& fade);

// Applies the fades to count sample frames starting at position start; 1
// when the block lies outside both fades (untouched), else 0.
INT ApplyAudioFade(INT64 start, INT count, const AudioLayout& layout, _AUDIO_FADE_INFO& fade, BYTE* data);

// Multiplies every sample by 10^(level / 200) (level in tenths of a decibel,
// within -10000..10000), saturated. Level 0 changes nothing.
void ApplyAudioLevel(INT level, INT count, const AudioLayout& layout, BYTE* data);

// count sample frames into the destination's width and channels: channel j
// from channel j while both have it (a mono source feeds both channels of a
// stereo destination), the rest silent.
void ConvertAudioFormat(INT count, const BYTE* source, const AudioLayout& from, BYTE* destination,
                        const AudioLayout& to);

// Destination channel j is the mean of the source channels k whose bit k is
// set in map.sourceBits[j] (silent when none, or for j past the map's 8).
void MixAudioChannels(INT count, const BYTE* source, const AudioLayout& from, BYTE* destination, const AudioLayout& to,
                      const AUDIO_CHANNEL_MAP& map);
