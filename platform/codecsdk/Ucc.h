#pragma once
// The codec SDK's colour-space converter: it converts one picture from one
// FourCC layout and size into another, honouring each side's colour
// description and range. Callers describe each picture with a
// frame descriptor (made by the system's frame-layout functions), bind it to
// memory with UCC_InitFrameBuffer, adjust the colour fields, check the pair
// with UCC_CheckSettings and convert with UCC_Transform. All functions
// return 0 on success. A handle serves one thread at a time.

#include <cstdint>

#include "platform/codecsdk/McCallbacks.h"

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
std::int32_t UccPictureMatrix(std::int32_t matrixCoefficients, int height);

struct UccConverter;
using UccHandle = UccConverter*;

// Null when the converter cannot be made. The callbacks (may be null) must
// outlive the handle; FFmpeg's messages about the conversion reach them.
UccHandle UCC_Create(const McCallbacks* callbacks);
int UCC_Destroy(UccHandle handle);

// Binds descriptor to buffer: plane k starts at buffer + offset[k]. Colour
// values become unspecified, the range 0 and the frame progressive.
int UCC_InitFrameBuffer(UccFrame* frame, std::uint8_t* buffer, const UccFrameDescriptor* descriptor);

// Whether the converter can turn source into destination with settings;
// a refusal is reported through the callbacks' error hook.
int UCC_CheckSettings(const McCallbacks* callbacks, const UccFrame* destination, const UccFrame* source,
                      const UccSettings* settings, int flags);

int UCC_Transform(UccHandle handle, UccFrame* destination, const UccFrame* source, const UccSettings* settings);

}  // namespace platform::codecsdk
