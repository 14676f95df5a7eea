#pragma once
// The colour a converter should give, worked out in floating point.

#include <array>

#include "platform/gfx/Nv12ScaledToArgb.h"

// The BGR levels, unclipped, of luma y and chroma u, v with meaning.
inline std::array<double, 3> ExactBgr(double y, double u, double v, const platform::gfx::YuvMeaning& meaning) {
  double kr = 0.299, kb = 0.114;
  if (meaning.matrix == platform::gfx::YuvMatrix::Bt709) kr = 0.2126, kb = 0.0722;
  if (meaning.matrix == platform::gfx::YuvMatrix::Bt2020) kr = 0.2627, kb = 0.0593;
  const double kg = 1 - kr - kb;
  const double luma = meaning.fullRange ? y : (y - 16) * 255 / 219;
  const double cb = (u - 128) * (meaning.fullRange ? 1.0 : 255.0 / 224);
  const double cr = (v - 128) * (meaning.fullRange ? 1.0 : 255.0 / 224);
  return {luma + 2 * (1 - kb) * cb, luma - 2 * kb * (1 - kb) / kg * cb - 2 * kr * (1 - kr) / kg * cr,
          luma + 2 * (1 - kr) * cr};
}
