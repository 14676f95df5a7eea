#pragma once
// The "INFO" header that some intermediate codecs put in front of each
// frame's bitstream, and the SMPTE time code it carries.

#include <optional>
#include <span>

#include "RovaVideoFrame.h"

struct AviFrameInfo {
  // 0 top field first, 1 bottom field first, 2 progressive.
  INT fieldOrder;
  UINT pixelAspectX;
  UINT pixelAspectY;
  // Binary-coded decimal as in SMPTE ST 12-1; 0xFFFFFFFF for none.
  UINT timeCode;
};

// None unless frame begins with a whole "INFO" header.
std::optional<AviFrameInfo> ParseAviFrameInfo(std::span<const BYTE> frame);

// The time-code record of value at rateNumerator/rateDenominator frames
// per second; false (record untouched) for the value that means none.
[[nodiscard]] bool DecodeSmpteTimeCode(UINT value, UINT rateNumerator, UINT rateDenominator, RovaTimeCode* record);

// The record of a frame without a time code.
constexpr RovaTimeCode kNoTimeCode{ROVA_TIMECODE_NONE, 0, 0, 0, 0, 0};
