#include "RovaTool/records/VideoFormatTable.h"

#include "RovaTool/records/VideoPlaneLayout.h"

#include <cstdint>
#include <limits>

namespace {

using Stride = VideoFormatTraits::Stride;
using Size = VideoFormatTraits::FrameSize;

// Each row gives the code, bits per pixel, canonical code, stride rule and frame size rule. The
// canonical code can merge spellings: YUYV maps to YUY2, and RGB3 and BGR3 both map to RGB24. The
// two rules are independent, so I444 has a stride but no frame size.
constexpr VideoFormatTraits kFormats[] = {
    {VideoFourCC_I420, 12, VideoFourCC_I420, Stride::Width, Size::Planar420},
    {VideoFourCC_IYUV, 12, VideoFourCC_IYUV, Stride::Width, Size::Planar420},
    {VideoFourCC_YV12, 12, VideoFourCC_YV12, Stride::Width, Size::Planar420},
    {VideoFourCC_NV12, 12, VideoFourCC_NV12, Stride::Width, Size::Planar420},
    {VideoFourCC_NV21, 12, VideoFourCC_NV21, Stride::Width, Size::Planar420},
    {VideoFourCC_P010, 24, VideoFourCC_P010, Stride::TwiceWidth, Size::Planar420},
    {VideoFourCC_P016, 24, VideoFourCC_P016, Stride::TwiceWidth, Size::Planar420},
    {VideoFourCC_X010, 24, VideoFourCC_X010, Stride::TwiceWidth, Size::Planar420},
    {VideoFourCC_X012, 24, VideoFourCC_X012, Stride::TwiceWidth, Size::Planar420},
    {VideoFourCC_X016, 24, VideoFourCC_X016, Stride::TwiceWidth, Size::Planar420},
    {VideoFourCC_W010, 48, VideoFourCC_W010, Stride::None, Size::None},
    {VideoFourCC_W012, 48, VideoFourCC_W012, Stride::None, Size::None},
    {VideoFourCC_I422, 16, VideoFourCC_I422, Stride::Width, Size::Planar422},
    {VideoFourCC_YV16, 16, VideoFourCC_YV16, Stride::Width, Size::Planar422},
    {VideoFourCC_P210, 32, VideoFourCC_P210, Stride::TwiceWidth, Size::Planar422},
    {VideoFourCC_P216, 32, VideoFourCC_P216, Stride::TwiceWidth, Size::Planar422},
    {VideoFourCC_X210, 32, VideoFourCC_X210, Stride::TwiceWidth, Size::Planar422},
    {VideoFourCC_X212, 32, VideoFourCC_X212, Stride::TwiceWidth, Size::Planar422},
    {VideoFourCC_X216, 32, VideoFourCC_X216, Stride::TwiceWidth, Size::Planar422},
    {VideoFourCC_W210, 48, VideoFourCC_W210, Stride::TwiceWidth, Size::None},
    {VideoFourCC_W212, 48, VideoFourCC_W212, Stride::None, Size::None},
    {VideoFourCC_I444, 32, VideoFourCC_I444, Stride::Width, Size::None},
    {VideoFourCC_X410, 48, VideoFourCC_X410, Stride::TwiceWidth, Size::Planar444},
    {VideoFourCC_X412, 48, VideoFourCC_X412, Stride::TwiceWidth, Size::Planar444},
    {VideoFourCC_X416, 48, VideoFourCC_X416, Stride::TwiceWidth, Size::Planar444},
    {VideoFourCC_W410, 48, VideoFourCC_W410, Stride::None, Size::None},
    {VideoFourCC_W412, 48, VideoFourCC_W412, Stride::None, Size::None},
    {VideoFourCC_YUY2, 16, VideoFourCC_YUY2, Stride::TwiceWidth, Size::Packed},
    {VideoFourCC_YUYV, 16, VideoFourCC_YUY2, Stride::TwiceWidth, Size::Packed},
    {VideoFourCC_YVYU, 16, VideoFourCC_YVYU, Stride::TwiceWidth, Size::Packed},
    {VideoFourCC_UYVY, 16, VideoFourCC_UYVY, Stride::TwiceWidth, Size::Packed},
    {VideoFourCC_VYUY, 16, VideoFourCC_VYUY, Stride::TwiceWidth, Size::Packed},
    {VideoFourCC_v210, 20, VideoFourCC_V210, Stride::V210, Size::Packed},
    {VideoFourCC_Y210, 32, VideoFourCC_Y210, Stride::FourWidth, Size::Packed},
    {VideoFourCC_Y216, 32, VideoFourCC_Y216, Stride::FourWidth, Size::Packed},
    {VideoFourCC_AB10, 32, VideoFourCC_AB10, Stride::FourWidth, Size::Packed},
    {VideoFourCC_AR10, 32, VideoFourCC_AR10, Stride::FourWidth, Size::Packed},
    {VideoFourCC_AYUV, 32, VideoFourCC_AYUV, Stride::FourWidth, Size::Packed},
    {VideoFourCC_VUYA, 32, VideoFourCC_VUYA, Stride::FourWidth, Size::Packed},
    {VideoFourCC_BGRA, 32, VideoFourCC_Canonical_BGRA, Stride::FourWidth, Size::Packed},
    {VideoFourCC_ARGB, 32, VideoFourCC_Canonical_ARGB, Stride::FourWidth, Size::Packed},
    {VideoFourCC_BGR4, 32, VideoFourCC_Canonical_XRGB, Stride::FourWidth, Size::Packed},
    {VideoFourCC_RGB3, 24, VideoFourCC_Canonical_RGB24, Stride::Rgb24, Size::Packed},
    {VideoFourCC_BGR3, 24, VideoFourCC_Canonical_RGB24, Stride::Rgb24, Size::Packed},
    {VideoFourCC_Y410, 64, VideoFourCC_Y410, Stride::EightWidth, Size::None},
    {VideoFourCC_Y416, 64, VideoFourCC_Y416, Stride::EightWidth, Size::Packed},
    {VideoFourCC_A64L, 64, VideoFourCC_A64L, Stride::EightWidth, Size::Packed},
    {VideoFourCC_b64a, 64, VideoFourCC_b64a, Stride::EightWidth, Size::Packed},
};

INT FitOrZero(std::int64_t value) noexcept {
  return value >= 0 && value <= std::numeric_limits<INT>::max() ? static_cast<INT>(value) : 0;
}

}  // namespace

INT VideoFormatTraits::StrideFor(INT width) const noexcept {
  // The same rows a frame of the format lays out.
  const VideoPlaneLayout* layout = FindVideoPlaneLayout(fourCC);
  const std::int64_t w =
      layout && layout->SharesChromaAcrossColumns() ? (std::int64_t{width} + 1) & ~std::int64_t{1} : width;
  switch (stride) {
    case Stride::Width:
      return FitOrZero(w);
    case Stride::TwiceWidth:
      return FitOrZero(2 * w);
    case Stride::FourWidth:
      return FitOrZero(4 * w);
    case Stride::EightWidth:
      return FitOrZero(8 * w);
    case Stride::V210:
      return FitOrZero((w + 47) / 48 * 128);
    case Stride::Rgb24:
      return FitOrZero((3 * w + 3) & ~std::int64_t{3});
    case Stride::None:
      break;
  }
  return 0;
}

INT VideoFormatTraits::FrameSizeFor(INT width, INT height) const noexcept {
  const std::int64_t s = StrideFor(width);
  const std::int64_t h = height;
  switch (frameSize) {
    case Size::Planar420:
      return FitOrZero(s * (h + (h + 1) / 2));
    case Size::Planar422:
      return FitOrZero(2 * s * h);
    case Size::Planar444:
      return FitOrZero(3 * s * h);
    case Size::Packed:
      return FitOrZero(s * h);
    case Size::None:
      break;
  }
  return 0;
}

const VideoFormatTraits* FindVideoFormat(UINT fourCC) noexcept {
  for (const VideoFormatTraits& traits : kFormats)
    if (traits.fourCC == fourCC) return &traits;
  return nullptr;
}
