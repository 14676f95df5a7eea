/*
 * Translates bitrate codes through a table and decides which input formats the encoder accepts,
 * with 0 standing for an unknown code.
 */
#include "platform/codecsdk/engine/AacEncoderSettings.h"

#include <iterator>

#include "platform/codecsdk/engine/AacEncoderCore.h"

namespace platform::codecsdk {

namespace {

constexpr std::int32_t kBitrates[] = {32000,  40000,  48000,  56000,  64000,  80000,  96000, 112000,
                                      128000, 160000, 192000, 224000, 256000, 320000, 384000};
constexpr std::int32_t kFirstCode = 11;

}  // namespace

// Codes run on without gaps from the first: 19 gives index 8, which is 128000.
std::int32_t AacBitrateOfCode(std::int32_t code) {
  const std::int32_t index = code - kFirstCode;
  return index < 0 || index >= static_cast<std::int32_t>(std::size(kBitrates)) ? 0 : kBitrates[index];
}

bool AacEncoderTakes(int channels, int bitsPerSample, std::int32_t bitrateCode, int samplingRate) {
  return (channels == 1 || channels == 2) && bitsPerSample == 16 && AacBitrateOfCode(bitrateCode) != 0 &&
         AacSamplingRateIndex(samplingRate) >= 0;
}

}  // namespace platform::codecsdk
