/*
 * Maps a bitrate to a codec code by scanning an ascending table for the first step the bitrate
 * does not exceed.
 */
#include "TeskEncEngine/aac/AacBitrateCode.h"

namespace {

struct Step {
  INT upTo;
  INT code;
};

constexpr Step kSteps[] = {{32000, 11},  {48000, 13},  {64000, 15},  {96000, 17}, {128000, 19},
                           {160000, 20}, {192000, 21}, {256000, 23}, {320000, 24}};

}  // namespace

INT AacBitrateCode(INT bitsPerSecond) {
  // Rows must stay ascending since the first match wins: 100000 passes 96000, stops at 128000 and
  // gives 19.
  for (const Step& step : kSteps)
    if (bitsPerSecond <= step.upTo) return step.code;
  return 25;
}
