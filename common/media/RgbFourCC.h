#pragma once
// Whether a picture layout is one of the RGB ones, which the colour
// converter takes as full range whatever the picture says.

#include "RovaVideoInfo.h"

constexpr bool IsRgbFourCC(UINT fourCC) {
  switch (fourCC) {
    case VideoFourCC_AB10:
    case VideoFourCC_AR10:
    case VideoFourCC_RGB3:
    case VideoFourCC_BGR3:
    case VideoFourCC_BGR4:
    case VideoFourCC_BGRA:
    case VideoFourCC_ARGB:
    case VideoFourCC_A64L:
    case VideoFourCC_b64a:
      return true;
    default:
      return false;
  }
}
