#pragma once
// A mask's colour as the samples of a picture: full-range Y, Cb and Cr by
// the picture's colour primaries, on the 8-bit or the 16-bit scale.

#include "platform/win/Types.h"

struct MaskRgb {
  BYTE red;
  BYTE green;
  BYTE blue;
};

struct MaskYCbCr {
  UINT y;
  UINT cb;
  UINT cr;
};

// primaries is the H.273 code: 4, 5 and 6 take the BT.601 weights, 9 the
// BT.2020 ones, anything else BT.709.
MaskYCbCr MaskYCbCr8(MaskRgb colour, INT primaries);
// The same with the colour scaled by 256 and the chroma offset 32768.
MaskYCbCr MaskYCbCr16(MaskRgb colour, INT primaries);
