/*
 * Works on values in -1 .. 1 through ReadPcmSample and WritePcmSample, so one loop serves the four
 * sample sizes.
 */
#include "TeskRemuxer/transcode/MixChannels.h"

#include <algorithm>
#include <cstring>

#include "TeskRemuxer/transcode/PcmSamples.h"

void MixChannels(const RovaAudioChannelMapping& mapping, std::uint32_t channels, std::uint32_t bitsPerSample,
                 const std::uint8_t* in, std::uint32_t length, std::uint8_t* out) {
  // Out is filled before in is read, so the two buffers must not overlap. A trailing partial frame
  // keeps this fill.
  std::memset(out, 0, length);
  const std::uint32_t bytes = (bitsPerSample + 7) / 8;
  if (!IsMixablePcmSampleSize(bytes) || channels == 0) return;
  // Silence is 0x80 in unsigned 8-bit samples.
  if (bytes == 1) std::memset(out, 0x80, length);
  const std::uint32_t frame = bytes * channels;
  const std::uint32_t mapped = std::min<std::uint32_t>(channels, 8);
  for (std::uint32_t at = 0; at + frame <= length; at += frame) {
    for (std::uint32_t j = 0; j < mapped; ++j) {
      double sum = 0.0;
      int count = 0;
      for (std::uint32_t k = 0; k < mapped; ++k) {
        if (mapping.sourceBits[j] & (1u << k)) {
          sum += ReadPcmSample(in + at + k * bytes, bytes);
          ++count;
        }
      }
      // The mean cannot leave the range: inputs 0.5 and 1.0 give 0.75, where their sum 1.5 would
      // clip.
      if (count) WritePcmSample(out + at + j * bytes, bytes, sum / count);
    }
  }
}
