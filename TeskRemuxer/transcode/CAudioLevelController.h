#pragma once
// A fixed relative level applied to decoded PCM in place. The level is in
// tenths of a dB, limited to -1000.0 .. +1000.0 dB.

#include <cstdint>

#include "TeskLogger.h"

class CAudioLevelController {
 public:
  // Logs the level it applies.
  CAudioLevelController(ITeskLogger* logger, std::uint32_t bitsPerSample, std::int32_t levelTenthsDb);

  double Gain() const { return gain_; }
  // Every sample of the block; sample sizes other than 8, 16, 24 or 32 bits
  // are left unchanged.
  void ApplyLevel(std::uint8_t* pcm, std::uint32_t length) const;

 private:
  std::uint32_t sampleBytes_;
  double gain_;
};
