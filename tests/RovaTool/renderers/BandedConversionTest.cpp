// A YUV region converted to BGRA, at its own size or another, holds exactly
// the pixels of one conversion of that region by its converter, also when
// it is large enough to be converted in bands of rows at once.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PackedPicture.h"
#include "platform/gfx/ConversionBands.h"
#include "platform/gfx/HostPictureOps.h"
#include "platform/gfx/Nv12ScaledToArgb.h"
#include "platform/gfx/YuvToArgb.h"

namespace {

using platform::gfx::YuvMatrix;
using platform::gfx::YuvMeaning;
using Bytes = std::vector<std::uint8_t>;

constexpr UINT kWidth = 1920;

// A picture of format at kWidth x height: every sample drawn at random over
// its whole range, so band edges show in every channel.
PackedPicture RandomPicture(D3DFORMAT format, UINT height) {
  PackedPicture picture{format, static_cast<int>(kWidth), static_cast<int>(height), {}, 0, 0};
  std::size_t size = 0;
  switch (format) {
    case D3DFMT_NV12:
      picture.pitch = kWidth;
      picture.chromaOffset = std::size_t{kWidth} * height;
      size = picture.chromaOffset * 3 / 2;
      break;
    case D3DFMT_P010:
      picture.pitch = kWidth * 2;
      picture.chromaOffset = std::size_t{kWidth} * 2 * height;
      size = picture.chromaOffset * 3 / 2;
      break;
    default:  // YUY2
      picture.pitch = kWidth * 2;
      size = std::size_t{kWidth} * 2 * height;
      break;
  }
  picture.bytes.resize(size);
  unsigned state = 2024;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    picture.bytes[i] = static_cast<std::uint8_t>(state >> 16);
    // P010 keeps its ten bits at the top of each sample.
    if (format == D3DFMT_P010 && i % 2 == 0) picture.bytes[i] &= 0xC0;
  }
  return picture;
}

// The region converted whole to shown by one converter: NV12 by the
// one-step converter, the others by the exact one.
Bytes OneConversion(const PackedPicture& picture, const RECT& region, const YuvMeaning& meaning, SIZE shown) {
  const int width = region.right - region.left;
  const int height = region.bottom - region.top;
  const int toWidth = static_cast<int>(shown.cx);
  const int toHeight = static_cast<int>(shown.cy);
  const int columnBytes = picture.format == D3DFMT_NV12 ? 1 : 2;
  const int chromaRow = picture.chromaOffset ? region.top / 2 : region.top;
  const std::uint8_t* luma =
      picture.bytes.data() + std::ptrdiff_t{region.top} * picture.pitch + region.left * columnBytes;
  const std::uint8_t* chroma = picture.chromaOffset
                                   ? picture.bytes.data() + picture.chromaOffset +
                                         std::ptrdiff_t{chromaRow} * picture.pitch + region.left * columnBytes
                                   : nullptr;
  Bytes out(std::size_t(toWidth) * toHeight * 4);
  if (picture.format == D3DFMT_NV12) {
    platform::gfx::Nv12ScaledToArgb converter;
    if (!converter.Convert(luma, picture.pitch, chroma, picture.pitch, width, height, meaning, out.data(), toWidth * 4,
                           toWidth, toHeight))
      return {};
    return out;
  }
  const platform::gfx::YuvRegion whole{
      picture.format == D3DFMT_P010 ? platform::gfx::YuvLayout::Planar16 : platform::gfx::YuvLayout::Yuy2,
      {luma, chroma},
      {picture.pitch, picture.chromaOffset ? picture.pitch : 0},
      width,
      height};
  platform::gfx::ConvertYuvRowsToArgb(whole, meaning, out.data(), toWidth * 4, toWidth, toHeight, 0, toHeight);
  return out;
}

Bytes ConvertedByTheProcessor(platform::gfx::ConverterCache& cache, const PackedPicture& picture, const RECT& region,
                              const YuvMeaning& meaning, SIZE shown) {
  const int width = static_cast<int>(shown.cx);
  const int height = static_cast<int>(shown.cy);
  Bytes out(std::size_t(width) * height * 4);
  const platform::gfx::HostSurfaceLayout layout{
      D3DFMT_A8R8G8B8, static_cast<UINT>(width), static_cast<UINT>(height), width * 4, 0, out.size()};
  const RECT whole{0, 0, width, height};
  EXPECT_EQ(platform::gfx::ConvertToRgb(cache, picture.View(), region, meaning, {out.data(), layout}, whole), S_OK);
  return out;
}

TEST(BandedConversion, EqualsOneConversionOfTheRegion) {
  struct Case {
    const char* name;
    D3DFORMAT format;
    UINT height;
    RECT region;
    SIZE shown;  // 0 x 0: the region's own size
    YuvMeaning meaning;
    bool inBands;  // large enough to be converted in bands
  };
  const Case cases[] = {
      {"NV12 1080 rows whole", D3DFMT_NV12, 1080, {0, 0, kWidth, 1080}, {}, {YuvMatrix::Bt709, false}, true},
      {"NV12 1088 rows, a region off the top",
       D3DFMT_NV12,
       1088,
       {16, 6, 1904, 1084},
       {},
       {YuvMatrix::Bt601, true},
       true},
      {"NV12 600 rows", D3DFMT_NV12, 600, {0, 0, kWidth, 600}, {}, {YuvMatrix::Bt709, false}, true},
      // Rows that the bands do not share evenly.
      {"NV12 1082 rows", D3DFMT_NV12, 1086, {0, 2, kWidth, 1084}, {}, {YuvMatrix::Bt709, false}, true},
      {"NV12 1090 rows", D3DFMT_NV12, 1090, {0, 0, kWidth, 1090}, {}, {YuvMatrix::Bt601, false}, true},
      {"NV12 a short region", D3DFMT_NV12, 1080, {0, 500, kWidth, 740}, {}, {YuvMatrix::Bt709, false}, false},
      // Shown in a window of 1280 x 720 less its inset, and larger.
      {"NV12 shrunk", D3DFMT_NV12, 1080, {0, 0, kWidth, 1080}, {1276, 716}, {YuvMatrix::Bt709, false}, true},
      {"NV12 a region off the top, shrunk to rows the bands do not share evenly",
       D3DFMT_NV12,
       1088,
       {16, 6, 1904, 1084},
       {1001, 563},
       {YuvMatrix::Bt601, true},
       true},
      {"NV12 enlarged", D3DFMT_NV12, 1080, {0, 0, kWidth, 1080}, {2560, 1440}, {YuvMatrix::Bt709, false}, true},
      {"P010 1080 rows", D3DFMT_P010, 1080, {0, 0, kWidth, 1080}, {}, {YuvMatrix::Bt2020, false}, true},
      {"YUY2 1086 rows, a region off the top",
       D3DFMT_YUY2,
       1086,
       {2, 3, 1918, 1085},
       {},
       {YuvMatrix::Bt709, true},
       true},
  };
  platform::gfx::ConverterCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PackedPicture picture = RandomPicture(c.format, c.height);
    // The processor clips a region onto the chroma grid first.
    RECT region = c.region;
    ASSERT_TRUE(platform::gfx::ClipToPicture(region, picture.View()));
    const int width = static_cast<int>(region.right - region.left);
    const SIZE shown = c.shown.cx ? c.shown : SIZE{width, region.bottom - region.top};
    if (c.inBands) {
      ASSERT_GT(platform::gfx::ConversionBandCount(width, static_cast<int>(shown.cx), static_cast<int>(shown.cy)), 1);
    }
    const Bytes expected = OneConversion(picture, region, c.meaning, shown);
    ASSERT_FALSE(expected.empty());
    // Twice: the second time with the converters kept.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      EXPECT_TRUE(ConvertedByTheProcessor(cache, picture, region, c.meaning, shown) == expected);
    }
  }
}

}  // namespace
