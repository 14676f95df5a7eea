#pragma once
// Where the planes of a picture lie for the codec SDK's converter and
// decoders: the frame descriptor of a FourCC at a size, with optional caller
// strides, the byte offsets of a pixel position, and the descriptor of a
// sub-rectangle. Every function returns 0 on success and 1 on failure.

#include "platform/codecsdk/Ucc.h"
#include "platform/win/Types.h"

// 0 when width x height suits fourCC: both non-zero, a known FourCC, the
// height its chroma sub-sampling needs and a width of its alignment.
int CheckUccFrameSize(UINT width, UINT height, UINT fourCC);

// Fills descriptor (zeroed first, so a failure leaves it all zero). strides
// may be null; a 0 in it takes the default, and a given plane-0 stride is the
// base of the other planes' defaults. Fails as well when a stride, offset or
// size would not fit 32 bits.
int FillUccFrameDescriptor(platform::codecsdk::UccFrameDescriptor* descriptor, UINT width, UINT height, UINT fourCC,
                           const INT* strides);

// The byte offset of pixel (x, y) from the start of each plane; x must be a
// multiple of the FourCC's width alignment and y of its vertical
// sub-sampling. strides is required.
int GetUccPlaneOffsets(INT offsets[4], UINT x, UINT y, UINT fourCC, const INT* strides);

// Turns descriptor into that of the picture left over after cutting the
// margins from each side; strides and size stay those of the whole picture.
int CropUccFrameDescriptor(platform::codecsdk::UccFrameDescriptor* descriptor, UINT left, UINT top, UINT right,
                           UINT bottom);
