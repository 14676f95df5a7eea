#pragma once
// Volume applied to 16-bit samples on their way to the device.

#include "platform/win/Types.h"

namespace platform::audio {

// Multiplies every sample by factor, limited to the sample range. A factor of
// 1 leaves the bytes as they are.
void ScaleSamples16(BYTE* samples, DWORD bytes, float factor);

// The amplitude factor of a level in hundredths of a decibel (0 is 1.0).
float FactorOfHundredthsOfDecibel(LONG level);

}  // namespace platform::audio
