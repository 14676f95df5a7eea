#pragma once
// A frame descriptor bound to memory, as the colour converter takes it.

#include <cstdint>

#include "platform/codecsdk/records/UccFrame.h"

namespace platform::codecsdk {

// Plane k starts at buffer + offset[k]; colour values are unspecified, the
// range 0 and the frame progressive. The descriptor has 1 to 4 planes.
UccFrame BindUccFrame(std::uint8_t* buffer, const UccFrameDescriptor& descriptor);

}  // namespace platform::codecsdk
