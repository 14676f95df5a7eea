/*
 * Converts between stored PCM samples and doubles by dividing and multiplying with the same power
 * of two, which a double does without loss for these sizes.
 */
#include "TeskRemuxer/transcode/PcmSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool IsMixablePcmSampleSize(std::uint32_t bytes) { return bytes >= 1 && bytes <= 4; }

double ReadPcmSample(const std::uint8_t* sample, std::uint32_t bytes) {
  switch (bytes) {
    case 1:
      return (sample[0] - 128.0) / 128.0;
    case 2: {
      std::int16_t value;
      std::memcpy(&value, sample, 2);
      return value / 32768.0;
    }
    case 3: {
      // Three bytes carry no sign into 32 bits, so values from 0x800000 up have 0x1000000 taken
      // off: FF FF FF reads as -1, 00 00 80 as -8388608, which gives -1.0.
      const std::int32_t raw = sample[0] | (sample[1] << 8) | (sample[2] << 16);
      return (raw >= 0x800000 ? raw - 0x1000000 : raw) / 8388608.0;
    }
    case 4: {
      float value;
      std::memcpy(&value, sample, 4);
      return value;
    }
    default:
      return 0.0;
  }
}

void WritePcmSample(std::uint8_t* sample, std::uint32_t bytes, double value) {
  switch (bytes) {
    case 1:
      sample[0] = static_cast<std::uint8_t>(std::clamp(std::round(value * 128.0 + 128.0), 0.0, 255.0));
      break;
    case 2: {
      // The positive end is one step short of 1.0: a value of 1.0 becomes 32768 and is limited to
      // 32767, while -1.0 fits exactly as -32768.
      const auto out = static_cast<std::int16_t>(std::clamp(std::round(value * 32768.0), -32768.0, 32767.0));
      std::memcpy(sample, &out, 2);
      break;
    }
    case 3: {
      const auto out = static_cast<std::int32_t>(std::clamp(std::round(value * 8388608.0), -8388608.0, 8388607.0));
      sample[0] = static_cast<std::uint8_t>(out & 0xFF);
      sample[1] = static_cast<std::uint8_t>((out >> 8) & 0xFF);
      sample[2] = static_cast<std::uint8_t>((out >> 16) & 0xFF);
      break;
    }
    case 4: {
      // NaN from a damaged float source becomes silence, not a poisoned mix.
      const float out = std::isnan(value) ? 0.0f : static_cast<float>(std::clamp(value, -1.0, 1.0));
      std::memcpy(sample, &out, 4);
      break;
    }
    default:
      break;
  }
}
