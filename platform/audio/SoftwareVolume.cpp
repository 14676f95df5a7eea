/*
 * Scales 16-bit PCM in place and turns decibel levels into factors for it.
 */
#include "platform/audio/SoftwareVolume.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform::audio {

void ScaleSamples16(BYTE* samples, DWORD bytes, float factor) {
  if (factor == 1.0f) return;
  for (DWORD i = 0; i + 1 < bytes; i += 2) {
    std::int16_t sample = 0;
    std::memcpy(&sample, samples + i, 2);
    // Clamped before the narrowing cast: 30000 times 2 becomes 32767 instead of overflowing.
    const float scaled = std::clamp(static_cast<float>(sample) * factor, -32768.0f, 32767.0f);
    sample = static_cast<std::int16_t>(std::lrint(scaled));
    std::memcpy(samples + i, &sample, 2);
  }
}

float FactorOfHundredthsOfDecibel(LONG level) {
  if (level >= 0) return 1.0f;
  // Divided by 100 for decibels and by 20 for amplitude: -2000 gives 0.1.
  return static_cast<float>(std::pow(10.0, static_cast<double>(level) / 2000.0));
}

}  // namespace platform::audio
