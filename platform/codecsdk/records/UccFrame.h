#pragma once
// The colour converter's records: how a picture lies in memory, a picture
// bound to memory with its colour description, and the conversion settings.

#include <cstdint>

namespace platform::codecsdk {

// The layout of one picture in memory, 84 bytes.
struct UccFrameDescriptor {
  std::int32_t width;
  std::int32_t height;
  std::uint32_t fourCC;
  std::int32_t planeCount;
  std::int32_t stride[4];  // signed: a negative stride is a bottom-up plane
  std::int32_t offset[4];  // from the start of plane 0
  std::int32_t size;
  std::int32_t planeHeight[4];
  std::int32_t planeWidth[4];
};
static_assert(sizeof(UccFrameDescriptor) == 84);

// Colour values of a frame; the codes are those of ITU-T H.273.
constexpr std::int32_t kUccUnspecified = 2;
constexpr std::int32_t kUccRangeFull = 1;
constexpr std::int32_t kUccRangeLimited = 2;

// One picture bound to memory.
struct UccFrame {
  std::uint32_t fourCC;
  std::int32_t width;
  std::int32_t height;
  std::int32_t stride[4];
  std::uint8_t* plane[4];
  std::int32_t colourPrimaries;
  std::int32_t transferCharacteristics;
  std::int32_t matrixCoefficients;
  // kUccRangeFull or kUccRangeLimited; 0 takes the family's usual range
  // (full for RGB, limited for YUV).
  std::int32_t range;
  std::uint8_t progressive;
};

// Conversion settings; callers zero the block.
struct UccSettings {
  std::int32_t reserved[2];
  // 0 converts fields as they are; 1 blends them, 2 keeps the top field
  // and 3 the bottom one (UccDeinterlace.h). A deinterlace keeps the size
  // and FourCC.
  std::int32_t deinterlaceMethod;
  std::int32_t unused[29];
};
static_assert(sizeof(UccSettings) == 128);

// The matrix a picture of height rows is converted with: matrixCoefficients
// when the converter knows it, otherwise BT.709 (1) for a picture of more
// than 576 rows and BT.601 (6) for a smaller one. A part of a picture keeps
// the whole picture's colour when it is given the whole picture's matrix.
constexpr std::int32_t UccPictureMatrix(std::int32_t matrixCoefficients, int height) {
  // The tallest picture that still takes the standard-definition matrix
  // when none is signalled.
  constexpr int kLastStandardDefinitionRows = 576;
  switch (matrixCoefficients) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
      return matrixCoefficients;
    default:
      return height > kLastStandardDefinitionRows ? 1 : 6;
  }
}

}  // namespace platform::codecsdk
