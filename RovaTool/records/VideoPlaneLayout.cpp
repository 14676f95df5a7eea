#include "RovaTool/records/VideoPlaneLayout.h"

namespace {

using Stride = VideoPlaneLayout::Stride;
using Planes = VideoPlaneLayout::Planes;

constexpr VideoPlaneLayout kLayouts[] = {
    {VideoFourCC_I420, Stride::Width, Planes::Chroma420},
    {VideoFourCC_IYUV, Stride::Width, Planes::Chroma420},
    {VideoFourCC_YV12, Stride::Width, Planes::Chroma420},
    {VideoFourCC_NV12, Stride::Width, Planes::Interleaved420},
    {VideoFourCC_NV21, Stride::Width, Planes::Interleaved420},
    {VideoFourCC_P010, Stride::TwiceWidth, Planes::Interleaved420},
    {VideoFourCC_P016, Stride::TwiceWidth, Planes::Interleaved420},
    {VideoFourCC_X010, Stride::TwiceWidth, Planes::Chroma420},
    {VideoFourCC_X012, Stride::TwiceWidth, Planes::Chroma420},
    {VideoFourCC_X016, Stride::TwiceWidth, Planes::Chroma420},
    {VideoFourCC_W010, Stride::TwiceWidth, Planes::Chroma420},
    {VideoFourCC_W012, Stride::TwiceWidth, Planes::Chroma420},
    {VideoFourCC_W016, Stride::TwiceWidth, Planes::Chroma420},
    {VideoFourCC_I422, Stride::Width, Planes::Chroma422},
    {VideoFourCC_YV16, Stride::Width, Planes::Chroma422},
    {VideoFourCC_P210, Stride::TwiceWidth, Planes::Interleaved422},
    {VideoFourCC_P216, Stride::TwiceWidth, Planes::Interleaved422},
    {VideoFourCC_X210, Stride::TwiceWidth, Planes::Chroma422},
    {VideoFourCC_X212, Stride::TwiceWidth, Planes::Chroma422},
    {VideoFourCC_X216, Stride::TwiceWidth, Planes::Chroma422},
    {VideoFourCC_W210, Stride::TwiceWidth, Planes::Chroma422},
    {VideoFourCC_W212, Stride::TwiceWidth, Planes::Chroma422},
    {VideoFourCC_W216, Stride::TwiceWidth, Planes::Chroma422},
    {VideoFourCC_X410, Stride::TwiceWidth, Planes::Chroma444},
    {VideoFourCC_X412, Stride::TwiceWidth, Planes::Chroma444},
    {VideoFourCC_X416, Stride::TwiceWidth, Planes::Chroma444},
    {VideoFourCC_W410, Stride::TwiceWidth, Planes::Chroma444},
    {VideoFourCC_W412, Stride::TwiceWidth, Planes::Chroma444},
    {VideoFourCC_W416, Stride::TwiceWidth, Planes::Chroma444},
    {VideoFourCC_I444, Stride::Width, Planes::Chroma444},
    {VideoFourCC_YUY2, Stride::TwiceWidth, Planes::Packed},
    {VideoFourCC_YUYV, Stride::TwiceWidth, Planes::Packed},
    {VideoFourCC_YVYU, Stride::TwiceWidth, Planes::Packed},
    {VideoFourCC_UYVY, Stride::TwiceWidth, Planes::Packed},
    {VideoFourCC_VYUY, Stride::TwiceWidth, Planes::Packed},
    {VideoFourCC_Y210, Stride::FourWidth, Planes::Packed},
    {VideoFourCC_Y216, Stride::FourWidth, Planes::Packed},
    {VideoFourCC_AB10, Stride::FourWidth, Planes::Packed},
    {VideoFourCC_AR10, Stride::FourWidth, Planes::Packed},
    {VideoFourCC_AYUV, Stride::FourWidth, Planes::Packed},
    {VideoFourCC_VUYA, Stride::FourWidth, Planes::Packed},
    {VideoFourCC_BGRA, Stride::FourWidth, Planes::Packed},
    {VideoFourCC_ARGB, Stride::FourWidth, Planes::Packed},
    {VideoFourCC_BGR4, Stride::FourWidth, Planes::Packed},
    {VideoFourCC_Y410, Stride::EightWidth, Planes::Packed},
    {VideoFourCC_Y416, Stride::EightWidth, Planes::Packed},
    {VideoFourCC_A64L, Stride::EightWidth, Planes::Packed},
    {VideoFourCC_b64a, Stride::EightWidth, Planes::Packed},
    {VideoFourCC_v210, Stride::V210, Planes::Packed},
    {VideoFourCC_RGB3, Stride::Rgb24, Planes::Packed},
    {VideoFourCC_BGR3, Stride::Rgb24, Planes::Packed},
};

// The packed 32-bit layouts that keep two pixels' luma with one chroma pair.
bool IsPacked422(UINT fourCC) { return fourCC == VideoFourCC_Y210 || fourCC == VideoFourCC_Y216; }

}  // namespace

bool VideoPlane::FitsIn(INT64 bytes) const {
  if (offset < 0 || stride < 0 || height < 0 || offset > bytes) return false;
  return INT64{stride} * height <= bytes - offset;
}

const VideoPlaneLayout* FindVideoPlaneLayout(UINT fourCC) {
  for (const auto& layout : kLayouts)
    if (layout.fourCC == fourCC) return &layout;
  return nullptr;
}

INT64 VideoPlaneLayout::StrideFor(INT width) const {
  // Chroma shared by two columns covers an odd last column too, so the rows
  // hold a whole pair more: otherwise the last chroma sample of a row would
  // be the first byte of the next.
  const INT64 w = SharesChromaAcrossColumns() ? (INT64{width} + 1) & ~INT64{1} : width;
  switch (stride) {
    case Stride::Width:
      return w;
    case Stride::TwiceWidth:
      return 2 * w;
    case Stride::FourWidth:
      return 4 * w;
    case Stride::EightWidth:
      return 8 * w;
    case Stride::V210:
      return (w + 47) / 48 * 128;
    case Stride::Rgb24:
      return (3 * w + 3) / 4 * 4;
  }
  return 0;
}

INT64 VideoPlaneLayout::BufferBytes(INT width, INT height) const {
  const INT64 s = StrideFor(width);
  const INT64 h = height;
  switch (planes) {
    case Planes::Packed:
      return s * h;
    case Planes::Chroma420:
    case Planes::Interleaved420:
      return s * (h + (h + 1) / 2);
    case Planes::Chroma422:
    case Planes::Interleaved422:
      return 2 * s * h;
    case Planes::Chroma444:
      return 3 * s * h;
  }
  return 0;
}

bool VideoPlaneLayout::SharesChromaAcrossColumns() const {
  switch (planes) {
    case Planes::Chroma420:
    case Planes::Interleaved420:
    case Planes::Chroma422:
    case Planes::Interleaved422:
      return true;
    case Planes::Packed:
      return stride == Stride::TwiceWidth || (stride == Stride::FourWidth && IsPacked422(fourCC));
    case Planes::Chroma444:
      return false;
  }
  return false;
}

INT VideoPlaneLayout::PlaneCount() const {
  switch (planes) {
    case Planes::Packed:
      return 1;
    case Planes::Interleaved420:
    case Planes::Interleaved422:
      return 2;
    case Planes::Chroma420:
    case Planes::Chroma422:
    case Planes::Chroma444:
      return 3;
  }
  return 0;
}

VideoPlane VideoPlaneLayout::Plane(INT plane, INT width, INT height, INT rowStride) const {
  if (plane == 0) return {width, rowStride, height, 0};
  const INT64 luma = INT64{height} * rowStride;
  const INT halfRowStride = rowStride / 2;
  switch (planes) {
    case Planes::Packed:
      break;
    case Planes::Chroma420: {
      const INT64 offset = plane == 1 ? luma : luma + INT64{height} * halfRowStride / 2;
      return {(width + 1) / 2, halfRowStride, height / 2, offset};
    }
    case Planes::Interleaved420:
      return {width, rowStride, height / 2, luma};
    case Planes::Chroma422: {
      const INT64 offset = plane == 1 ? luma : luma + INT64{height} * halfRowStride;
      return {(width + 1) / 2, halfRowStride, height, offset};
    }
    case Planes::Interleaved422:
      return {width, rowStride, height, luma};
    case Planes::Chroma444:
      return {width, rowStride, height, plane * luma};
  }
  return {width, rowStride, height, 0};
}
