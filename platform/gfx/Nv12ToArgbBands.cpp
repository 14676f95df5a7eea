/*
 * Splits one conversion into bands of output rows, each with a converter of its own. Convert
 * probes the first converter with an empty row range, then grows the list to the band count and
 * runs the bands; the list never shrinks, so later calls reuse its converters.
 */
#include "platform/gfx/Nv12ToArgbBands.h"

#include <atomic>

#include "platform/gfx/BandWorkers.h"
#include "platform/gfx/ConversionBands.h"

namespace platform::gfx {

Nv12ToArgbBands::Nv12ToArgbBands() = default;

// Defined here because destroying the unique_ptr needs BandWorkers complete.
Nv12ToArgbBands::~Nv12ToArgbBands() = default;

bool Nv12ToArgbBands::Convert(const std::uint8_t* luma, int lumaPitch, const std::uint8_t* chroma, int chromaPitch,
                              int width, int height, const YuvMeaning& meaning, std::uint8_t* out, int outPitch,
                              int toWidth, int toHeight) {
  if (converters_.empty()) converters_.push_back(std::make_unique<Nv12ScaledToArgb>());
  // Converting no rows tells whether the converter takes the picture.
  if (!converters_[0]->ConvertRows(luma, lumaPitch, chroma, chromaPitch, width, height, meaning, out, outPitch, toWidth,
                                   toHeight, 0, 0))
    return false;
  const int bands = ConversionBandCount(width, toWidth, toHeight);
  // Grown before the bands start, since they index the vector at once and growth could move it.
  while (converters_.size() < static_cast<std::size_t>(bands))
    converters_.push_back(std::make_unique<Nv12ScaledToArgb>());
  std::atomic<bool> failed{false};
  RunInBands(workers_, toHeight, bands, [&](int band, int first, int last) {
    // A band may get no rows.
    if (first < last && !converters_[static_cast<std::size_t>(band)]->ConvertRows(luma, lumaPitch, chroma, chromaPitch,
                                                                                  width, height, meaning, out, outPitch,
                                                                                  toWidth, toHeight, first, last))
      failed = true;
  });
  return !failed;
}

}  // namespace platform::gfx
