#pragma once
// How many bands of output rows a conversion is split into, which threads
// convert at once.

#include <cstdint>

namespace platform::gfx {

// The bands a conversion that works through pixels pixels is split into:
// one for each half million, never more than the cores or eight.
int ConversionBandCount(std::int64_t pixels);

// The most bands any conversion is split into.
int MostConversionBands();

}  // namespace platform::gfx
