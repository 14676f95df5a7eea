#pragma once
// How many bands of output rows a conversion is split into, which threads
// convert at once.

namespace platform::gfx {

// The bands a conversion of a picture width samples wide into toWidth x
// toHeight is split into: one for each half million pixels it works
// through, never more than the cores or eight. Each row shown is worked out
// across the wider of the picture and the row shown.
int ConversionBandCount(int width, int toWidth, int toHeight);

// The most bands any conversion is split into.
int MostConversionBands();

}  // namespace platform::gfx
