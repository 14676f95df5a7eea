#include "RovaTool/records/VideoPlaneLayout.h"

#include <array>
#include <iterator>

#include "platform/codecsdk/formats/FourccCatalogue.h"

namespace {

namespace codecsdk = platform::codecsdk;

using Stride = VideoPlaneLayout::Stride;
using Planes = VideoPlaneLayout::Planes;

// The formats a frame holds and the stride rule of each; how the planes lie
// comes from the codec SDK's FourCC catalogue.
struct FrameFormat {
  UINT fourCC;
  Stride stride;
};

// The table's length sizes the layout array. A row needs an entry in the SDK catalogue as well,
// because the build step dereferences what that lookup returns.
constexpr FrameFormat kFrameFormats[] = {
    {VideoFourCC_I420, Stride::Width},      {VideoFourCC_IYUV, Stride::Width},
    {VideoFourCC_YV12, Stride::Width},      {VideoFourCC_NV12, Stride::Width},
    {VideoFourCC_NV21, Stride::Width},      {VideoFourCC_P010, Stride::TwiceWidth},
    {VideoFourCC_P016, Stride::TwiceWidth}, {VideoFourCC_X010, Stride::TwiceWidth},
    {VideoFourCC_X012, Stride::TwiceWidth}, {VideoFourCC_X016, Stride::TwiceWidth},
    {VideoFourCC_W010, Stride::TwiceWidth}, {VideoFourCC_W012, Stride::TwiceWidth},
    {VideoFourCC_W016, Stride::TwiceWidth}, {VideoFourCC_I422, Stride::Width},
    {VideoFourCC_YV16, Stride::Width},      {VideoFourCC_P210, Stride::TwiceWidth},
    {VideoFourCC_P216, Stride::TwiceWidth}, {VideoFourCC_X210, Stride::TwiceWidth},
    {VideoFourCC_X212, Stride::TwiceWidth}, {VideoFourCC_X216, Stride::TwiceWidth},
    {VideoFourCC_W210, Stride::TwiceWidth}, {VideoFourCC_W212, Stride::TwiceWidth},
    {VideoFourCC_W216, Stride::TwiceWidth}, {VideoFourCC_X410, Stride::TwiceWidth},
    {VideoFourCC_X412, Stride::TwiceWidth}, {VideoFourCC_X416, Stride::TwiceWidth},
    {VideoFourCC_W410, Stride::TwiceWidth}, {VideoFourCC_W412, Stride::TwiceWidth},
    {VideoFourCC_W416, Stride::TwiceWidth}, {VideoFourCC_I444, Stride::Width},
    {VideoFourCC_YUY2, Stride::TwiceWidth}, {VideoFourCC_YUYV, Stride::TwiceWidth},
    {VideoFourCC_YVYU, Stride::TwiceWidth}, {VideoFourCC_UYVY, Stride::TwiceWidth},
    {VideoFourCC_VYUY, Stride::TwiceWidth}, {VideoFourCC_Y210, Stride::FourWidth},
    {VideoFourCC_Y216, Stride::FourWidth},  {VideoFourCC_AB10, Stride::FourWidth},
    {VideoFourCC_AR10, Stride::FourWidth},  {VideoFourCC_AYUV, Stride::FourWidth},
    {VideoFourCC_VUYA, Stride::FourWidth},  {VideoFourCC_BGRA, Stride::FourWidth},
    {VideoFourCC_ARGB, Stride::FourWidth},  {VideoFourCC_BGR4, Stride::FourWidth},
    {VideoFourCC_Y410, Stride::EightWidth}, {VideoFourCC_Y416, Stride::EightWidth},
    {VideoFourCC_A64L, Stride::EightWidth}, {VideoFourCC_b64a, Stride::EightWidth},
    {VideoFourCC_v210, Stride::V210},       {VideoFourCC_RGB3, Stride::Rgb24},
    {VideoFourCC_BGR3, Stride::Rgb24},
};

Planes PlanesOf(const codecsdk::FourccFacts& facts) noexcept {
  using codecsdk::Arrangement;
  using codecsdk::ChromaKind;
  if (facts.arrangement == Arrangement::Packed) return Planes::Packed;
  const bool interleaved = facts.arrangement == Arrangement::SemiPlanar;
  switch (facts.chroma) {
    case ChromaKind::Half420:
      return interleaved ? Planes::Interleaved420 : Planes::Chroma420;
    case ChromaKind::Half422:
      return interleaved ? Planes::Interleaved422 : Planes::Chroma422;
    default:
      return Planes::Chroma444;
  }
}

using Layouts = std::array<VideoPlaneLayout, std::size(kFrameFormats)>;

const Layouts& FrameLayouts() noexcept {
  static const Layouts layouts = [] {
    Layouts built{};
    for (std::size_t i = 0; i < built.size(); ++i) {
      const FrameFormat& format = kFrameFormats[i];
      built[i] = {format.fourCC, format.stride, PlanesOf(*codecsdk::FindFourcc(format.fourCC))};
    }
    return built;
  }();
  return layouts;
}

}  // namespace

bool VideoPlane::FitsIn(INT64 bytes) const {
  // With offset no greater than bytes, the subtraction below can't go negative. Whole strides are
  // counted, the last row's padding included: stride 8, height 3 and offset 10 need 34 bytes.
  if (offset < 0 || stride < 0 || height < 0 || offset > bytes) return false;
  return INT64{stride} * height <= bytes - offset;
}

const VideoPlaneLayout* FindVideoPlaneLayout(UINT fourCC) noexcept {
  for (const auto& layout : FrameLayouts())
    if (layout.fourCC == fourCC) return &layout;
  return nullptr;
}

INT64 VideoPlaneLayout::StrideFor(INT width) const noexcept {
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
      // Chroma adds half the luma rows at the full stride, rounded up: height 5 gives 5 + 3 = 8
      // rows of s bytes.
      return s * (h + (h + 1) / 2);
    case Planes::Chroma422:
    case Planes::Interleaved422:
      // Chroma at half width and full height takes as many bytes as luma, whether split in two
      // planes or interleaved.
      return 2 * s * h;
    case Planes::Chroma444:
      return 3 * s * h;
  }
  return 0;
}

bool VideoPlaneLayout::SharesChromaAcrossColumns() const noexcept {
  const codecsdk::ChromaKind chroma = codecsdk::FindFourcc(fourCC)->chroma;
  return chroma == codecsdk::ChromaKind::Half420 || chroma == codecsdk::ChromaKind::Half422;
}

INT VideoPlaneLayout::PlaneCount() const noexcept {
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

VideoPlane VideoPlaneLayout::Plane(INT plane, INT width, INT height, INT rowStride) const noexcept {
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
