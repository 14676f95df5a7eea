#pragma once
// The surfaces of the emulated NVDEC: how a picture of each output format
// lies in device memory, and the write of a decoded libavcodec picture
// into it (samples of more than 8 bits in the high bits of 16, as the
// hardware gives them).

#include <cstddef>
#include <cstdint>

#include "platform/hw/CudaDriver.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace platform::hw {

struct SurfaceLayout {
  SurfaceLayout(SurfaceFormat format, unsigned int width, unsigned int height);

  std::size_t Bytes() const { return static_cast<std::size_t>(pitch) * rows; }

  SurfaceFormat format;
  unsigned int width;
  unsigned int height;
  unsigned int bytesPerSample;
  unsigned int pitch;
  // The chroma starts at pitch x height rounded up to even; a second chroma
  // plane lies as far again.
  unsigned int chromaOffsetRows;
  unsigned int rows;
};

// Writes the picture at the surface's top left, scaled to width x height
// first when its own size differs (a decoder reconfigured for another coded
// size keeps its output size). false when the picture's chroma layout does
// not fit the surface format.
[[nodiscard]] bool WriteSurface(const AVFrame& picture, const SurfaceLayout& layout, int width, int height,
                                std::uint8_t* surface);

}  // namespace platform::hw
