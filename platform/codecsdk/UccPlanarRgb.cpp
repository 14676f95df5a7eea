/*
 * Handles conversions from 8-bit YUV to packed 32-bit RGB that go by way of planar RGB: one
 * function says whether a pair of formats qualifies, the other weaves the finished planes into
 * pixels. The second relies on the first having accepted the destination.
 */
#include "platform/codecsdk/UccPlanarRgb.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstring>

namespace platform::codecsdk {

namespace {

// Bit positions of each component in a little-endian 32-bit pixel.
struct PackedOrder {
  AVPixelFormat format;
  int red;
  int green;
  int blue;
  int alpha;
};

// The lowest bits are stored first, so red at bit 16 in BGRA is the third byte in memory.
constexpr PackedOrder kPackedOrders[] = {
    {AV_PIX_FMT_BGRA, 16, 8, 0, 24},
    {AV_PIX_FMT_RGBA, 0, 8, 16, 24},
    {AV_PIX_FMT_ARGB, 8, 16, 24, 0},
};

const PackedOrder* FindOrder(AVPixelFormat format) {
  for (const PackedOrder& order : kPackedOrders)
    if (order.format == format) return &order;
  return nullptr;
}

// Three components rule out grey, and the flags rule out RGB, palettes and alpha. NV12 passes, as
// its shared chroma plane still counts as two components; 10-bit 4:2:0 fails on depth.
bool EightBitYuvWithoutAlpha(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  if (!descriptor || (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL)) ||
      descriptor->nb_components != 3)
    return false;
  for (int k = 0; k < descriptor->nb_components; ++k)
    if (descriptor->comp[k].depth != 8) return false;
  return true;
}

void InterleaveRow(const std::uint8_t* green, const std::uint8_t* blue, const std::uint8_t* red, std::uint8_t* row,
                   int width, const PackedOrder& order) {
  // The source has no alpha, so each pixel is made fully opaque.
  const std::uint32_t opaque = std::uint32_t{0xFF} << order.alpha;
  for (int x = 0; x < width; ++x) {
    // For BGRA, red 0x10, green 0x20 and blue 0x30 give 0xFF102030, stored as 30 20 10 FF.
    const std::uint32_t pixel = opaque | std::uint32_t{red[x]} << order.red | std::uint32_t{green[x]} << order.green |
                                std::uint32_t{blue[x]} << order.blue;
    // Copied bytewise because a row need not be aligned for 32-bit writes.
    std::memcpy(row + std::ptrdiff_t{4} * x, &pixel, sizeof pixel);
  }
}

}  // namespace

bool TakesPlanarRgbDetour(AVPixelFormat source, AVPixelFormat destination) {
  return FindOrder(destination) && EightBitYuvWithoutAlpha(source);
}

void InterleavePlanarRgb(const SwsPicture& planes, AVPixelFormat destination, std::uint8_t* pixels, std::int32_t stride,
                         int width, int height) {
  // The lookup gives null for any other format, so call this only for a destination that
  // TakesPlanarRgbDetour accepted.
  const PackedOrder& order = *FindOrder(destination);
  // Planes come in the order green, blue, red, as in FFmpeg's GBRP formats. Row offsets are
  // computed as ptrdiff_t, which keeps large pictures from overflowing int and lets a negative
  // stride step upwards.
  for (int y = 0; y < height; ++y)
    InterleaveRow(planes.data[0] + std::ptrdiff_t{y} * planes.linesize[0],
                  planes.data[1] + std::ptrdiff_t{y} * planes.linesize[1],
                  planes.data[2] + std::ptrdiff_t{y} * planes.linesize[2], pixels + std::ptrdiff_t{y} * stride, width,
                  order);
}

}  // namespace platform::codecsdk
