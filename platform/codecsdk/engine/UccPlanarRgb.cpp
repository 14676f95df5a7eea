/*
 * Weaves separate green, blue and red planes into opaque 32-bit pixels, and tells which format
 * pairs may take that route. A table ties each packed format to a row kernel compiled for its bit
 * positions; both public functions look it up, one to test the destination and the other to run
 * the kernel.
 */
#include "platform/codecsdk/engine/UccPlanarRgb.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstring>

namespace platform::codecsdk {

namespace {

// One row of planar RGB as little-endian 32-bit pixels with each component at
// its bit position and alpha opaque.
template <int Red, int Green, int Blue, int Alpha>
void InterleaveRow(const std::uint8_t* green, const std::uint8_t* blue, const std::uint8_t* red, std::uint8_t* row,
                   int width) {
  for (int x = 0; x < width; ++x) {
    // For BGRA, red 0x11, green 0x22 and blue 0x33 form 0xFF112233, which a little-endian host
    // stores as bytes 33 22 11 FF.
    const std::uint32_t pixel = std::uint32_t{0xFF} << Alpha | std::uint32_t{red[x]} << Red |
                                std::uint32_t{green[x]} << Green | std::uint32_t{blue[x]} << Blue;
    std::memcpy(row + std::ptrdiff_t{4} * x, &pixel, sizeof pixel);
  }
}

using RowKernel = void (*)(const std::uint8_t* green, const std::uint8_t* blue, const std::uint8_t* red,
                           std::uint8_t* row, int width);

struct PackedOrder {
  AVPixelFormat format;
  RowKernel interleave;
};

constexpr PackedOrder kPackedOrders[] = {
    {AV_PIX_FMT_BGRA, &InterleaveRow<16, 8, 0, 24>},
    {AV_PIX_FMT_RGBA, &InterleaveRow<0, 8, 16, 24>},
    {AV_PIX_FMT_ARGB, &InterleaveRow<8, 16, 24, 0>},
};

// Returns a pointer into the constant table, or null for a format without a kernel.
const PackedOrder* FindOrder(AVPixelFormat format) {
  for (const PackedOrder& order : kPackedOrders)
    if (order.format == format) return &order;
  return nullptr;
}

bool EightBitYuvWithoutAlpha(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  // Requiring three components also excludes grey formats; an unknown format has no descriptor and
  // is refused.
  if (!descriptor || (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL)) ||
      descriptor->nb_components != 3)
    return false;
  for (int k = 0; k < descriptor->nb_components; ++k)
    if (descriptor->comp[k].depth != 8) return false;
  return true;
}

}  // namespace

bool TakesPlanarRgbDetour(AVPixelFormat source, AVPixelFormat destination) {
  return FindOrder(destination) && EightBitYuvWithoutAlpha(source);
}

void InterleavePlanarRgb(const SwsPicture& planes, AVPixelFormat destination, std::uint8_t* pixels, std::int32_t stride,
                         int width, int height) {
  // The destination must be in the table, as the result is dereferenced directly; a true answer
  // from TakesPlanarRgbDetour ensures that. The kernel is looked up once per picture. Planes 0, 1
  // and 2 must hold green, blue and red, the order of libswscale's planar GBR formats.
  const RowKernel interleave = FindOrder(destination)->interleave;
  for (int y = 0; y < height; ++y)
    interleave(planes.data[0] + std::ptrdiff_t{y} * planes.linesize[0],
               planes.data[1] + std::ptrdiff_t{y} * planes.linesize[1],
               planes.data[2] + std::ptrdiff_t{y} * planes.linesize[2], pixels + std::ptrdiff_t{y} * stride, width);
}

}  // namespace platform::codecsdk
