#pragma once
// NV12 converted to BGRA, at its own size or another, in bands of output
// rows that the calling thread and threads kept for it convert at once,
// each band with a converter of its own: the pixels of one conversion by
// Nv12ScaledToArgb. Conversions come from one thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Nv12ScaledToArgb.h"

namespace platform::gfx {

class BandWorkers;

class Nv12ToArgbBands {
 public:
  Nv12ToArgbBands();
  ~Nv12ToArgbBands();
  Nv12ToArgbBands(const Nv12ToArgbBands&) = delete;
  Nv12ToArgbBands& operator=(const Nv12ToArgbBands&) = delete;

  // false, with nothing converted, where Nv12ScaledToArgb::Convert is.
  [[nodiscard]] bool Convert(const std::uint8_t* luma, int lumaPitch, const std::uint8_t* chroma, int chromaPitch,
                             int width, int height, const YuvMeaning& meaning, std::uint8_t* out, int outPitch,
                             int toWidth, int toHeight);

 private:
  std::vector<std::unique_ptr<Nv12ScaledToArgb>> converters_;  // one for each band
  std::unique_ptr<BandWorkers> workers_;
};

}  // namespace platform::gfx
