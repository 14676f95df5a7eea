#pragma once
// A conversion through libswscale split into bands of output rows, which
// threads convert at once, each band by a converter of its own that reads
// the whole source: every band gets its rows of the one conversion of the
// region, so the pixels are the same as when one converter does it all.

#include <cstdint>
#include <span>

#include "platform/gfx/BandWorkers.h"
#include "platform/win/Types.h"

struct SwsContext;

namespace platform::gfx {

// The region to convert, its first pixel in each plane, and where its
// output goes.
struct SwscaleRegion {
  const std::uint8_t* planes[4];
  int pitches[4];
  int height;
  std::uint8_t* out;
  int outPitch;
};

// The bands a conversion of rows output rows is split into: one for a
// region too small to gain from more threads; never more than the cores.
int SwscaleBandCount(int rows);

// Converts region with converters.size() converters, all made alike for
// its size and formats, one band each, on the workers and the calling
// thread. S_OK, or E_FAIL when a band fails.
[[nodiscard]] HRESULT SwscaleInBands(BandWorkers& workers, std::span<SwsContext* const> converters,
                                     const SwscaleRegion& region);

}  // namespace platform::gfx
