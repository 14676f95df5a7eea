#pragma once
// The codec SDK's colour-space converter: it converts one picture from one
// FourCC layout and size into another, honouring each side's colour
// description and range. Callers describe each picture with a
// frame descriptor (made by the system's frame-layout functions), bind it to
// memory with UCC_InitFrameBuffer, adjust the colour fields, check the pair
// with UCC_CheckSettings and convert with UCC_Transform. All functions
// return 0 on success. A handle serves one thread at a time.

#include <cstdint>

#include "platform/codecsdk/records/McCallbacks.h"
#include "platform/codecsdk/records/UccFrame.h"

namespace platform::codecsdk {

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
