#pragma once
// How many bands of output rows a conversion is split into, which threads
// convert at once.

namespace platform::gfx {

// The bands a conversion of rows output rows is split into: one for a
// region too small to gain from more threads; never more than the cores.
int ConversionBandCount(int rows);

}  // namespace platform::gfx
