/*
 * Works out how many rows and bytes a picture takes when its planes are walked as one run of rows.
 * The pixel format is looked up in a table that gives its plane arrangement and sample size, and a
 * format not in the table, or a size out of range, gives no geometry.
 */
#include "RovaTool/converters/FrameRowGeometry.h"

#include <algorithm>
#include <iterator>

namespace {

enum class Rows { Planar420, Planar422, Packed };

struct RowLayout {
  UINT fourCC;
  Rows rows;
  // True for samples held in 16 bits, which halves the samples counted per row: 3840 bytes are
  // 1920 samples.
  bool wordSamples;
};

constexpr RowLayout kRowLayouts[] = {
    {VideoFourCC_I420, Rows::Planar420, false}, {VideoFourCC_IYUV, Rows::Planar420, false},
    {VideoFourCC_YV12, Rows::Planar420, false}, {VideoFourCC_NV12, Rows::Planar420, false},
    {VideoFourCC_NV21, Rows::Planar420, false}, {VideoFourCC_P010, Rows::Planar420, true},
    {VideoFourCC_P016, Rows::Planar420, true},  {VideoFourCC_I422, Rows::Planar422, false},
    {VideoFourCC_YV16, Rows::Planar422, false}, {VideoFourCC_P210, Rows::Planar422, true},
    {VideoFourCC_P216, Rows::Planar422, true},  {VideoFourCC_Y210, Rows::Packed, true},
    {VideoFourCC_Y216, Rows::Packed, true},     {VideoFourCC_Y416, Rows::Packed, true},
    {VideoFourCC_YUY2, Rows::Packed, false},    {VideoFourCC_YUYV, Rows::Packed, false},
    {VideoFourCC_YVYU, Rows::Packed, false},    {VideoFourCC_UYVY, Rows::Packed, false},
    {VideoFourCC_VYUY, Rows::Packed, false},    {VideoFourCC_AYUV, Rows::Packed, false},
    {VideoFourCC_VUYA, Rows::Packed, false},    {VideoFourCC_BGRA, Rows::Packed, false},
    {VideoFourCC_ARGB, Rows::Packed, false},    {VideoFourCC_RGB3, Rows::Packed, false},
    {VideoFourCC_BGR3, Rows::Packed, false},    {VideoFourCC_BGR4, Rows::Packed, false},
};

// Chroma is counted in rows of the full pitch: a height of 1080 gives 1620 rows for 4:2:0, 2160
// for 4:2:2 and 1080 for packed formats. The 64-bit product cannot overflow for any INT height.
INT64 RowsOf(Rows rows, INT height) {
  switch (rows) {
    case Rows::Planar420:
      return INT64{height} * 3 / 2;
    case Rows::Planar422:
      return INT64{height} * 2;
    case Rows::Packed:
      break;
  }
  return height;
}

}  // namespace

std::optional<FrameRowGeometry> FindFrameRowGeometry(IRovaVideoInfo* format) {
  const auto layout = std::ranges::find(kRowLayouts, format->GetFourCC(), &RowLayout::fourCC);
  if (layout == std::end(kRowLayouts)) return std::nullopt;
  const INT width = format->GetWidth();
  const INT height = format->GetHeight();
  const INT rowBytes = format->GetStride();
  const INT64 rows = RowsOf(layout->rows, height);
  // The upper limit on rows makes the cast to INT below lossless.
  if (width <= 0 || height <= 0 || rowBytes <= 0 || rows > INT{0x7FFFFFFF}) return std::nullopt;
  return FrameRowGeometry{width, height, static_cast<INT>(rows), rowBytes, layout->wordSamples};
}
