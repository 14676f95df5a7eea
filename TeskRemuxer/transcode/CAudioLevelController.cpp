/*
 * The level becomes one linear factor at construction, by which ApplyLevel multiplies the samples
 * in place.
 */
#include "TeskRemuxer/transcode/CAudioLevelController.h"

#include <algorithm>
#include <cmath>

#include "TeskRemuxer/transcode/PcmSamples.h"
#include "common/log/TeskLog.h"

CAudioLevelController::CAudioLevelController(ITeskLogger* logger, std::uint32_t bitsPerSample,
                                             std::int32_t levelTenthsDb)
    : sampleBytes_((bitsPerSample + 7) / 8) {
  const std::int32_t level = std::clamp(levelTenthsDb, -10000, 10000);
  // Amplitude uses 20 dB per factor of ten: a level of -60 is -6.0 dB and gives about 0.501.
  gain_ = std::pow(10.0, level / 10.0 / 20.0);
  CTeskLog(logger).Info(L"Relative level controller - level : %.1f", level / 10.0);
}

void CAudioLevelController::ApplyLevel(std::uint8_t* pcm, std::uint32_t length) const {
  if (!IsMixablePcmSampleSize(sampleBytes_)) return;
  // Bytes at the end that do not fill a whole sample stay as they are.
  for (std::uint32_t at = 0; at + sampleBytes_ <= length; at += sampleBytes_)
    WritePcmSample(pcm + at, sampleBytes_, ReadPcmSample(pcm + at, sampleBytes_) * gain_);
}
