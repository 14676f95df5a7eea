/*
 * Turns an RGB mask colour into Y, Cb and Cr with one shared formula; the 8-bit and 16-bit entry
 * points differ only in scale, chroma offset and upper limit.
 */
#include "RovaReader/bridge/MaskColour.h"

#include <algorithm>

namespace {

// In each set the luma weights add up to 1 and each chroma row, with its half, to 0, so a grey
// colour adds nothing to the chroma offset.
struct Weights {
  double yr, yg, yb;
  double cbr, cbg;  // Cb takes half of blue
  double crg, crb;  // Cr takes half of red
};

constexpr Weights kBt601{0.299, 0.587, 0.114, -0.168736, -0.331264, -0.418688, -0.081312};
constexpr Weights kBt2020{0.2627, 0.678, 0.0593, -0.13963, -0.36037, -0.459786, -0.040214};
constexpr Weights kBt709{0.2126, 0.7152, 0.0722, -0.114572, -0.385428, -0.454153, -0.045847};

const Weights& WeightsFor(INT primaries) {
  switch (primaries) {
    case 4:
    case 5:
    case 6:
      return kBt601;
    case 9:
      return kBt2020;
    default:
      return kBt709;
  }
}

// Clamped, then truncated toward zero.
UINT Level(double value, double top) { return static_cast<UINT>(std::clamp(value, 0.0, top)); }

// Pure red on the 8-bit scale with BT.709 gives Y 54.2, stored as 54, and Cr 127.5 + 128 = 255.5,
// which the clamp holds at 255.
MaskYCbCr Convert(MaskRgb colour, INT primaries, double scale, double offset, double top) {
  const Weights& w = WeightsFor(primaries);
  const double r = colour.red * scale;
  const double g = colour.green * scale;
  const double b = colour.blue * scale;
  return {Level(w.yr * r + w.yg * g + w.yb * b, top), Level(w.cbr * r + w.cbg * g + 0.5 * b + offset, top),
          Level(0.5 * r + w.crg * g + w.crb * b + offset, top)};
}

}  // namespace

MaskYCbCr MaskYCbCr8(MaskRgb colour, INT primaries) { return Convert(colour, primaries, 1.0, 128.0, 255.0); }

MaskYCbCr MaskYCbCr16(MaskRgb colour, INT primaries) { return Convert(colour, primaries, 256.0, 32768.0, 65535.0); }
