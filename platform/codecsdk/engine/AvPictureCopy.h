#pragma once
// Copies a picture libavcodec decoded into the planes a frame descriptor
// names, converted to the descriptor's FourCC by the colour converter, with
// the picture's own colour description and range; a picture of another size
// is first brought to the descriptor's by the resize.

extern "C" {
#include <libavutil/frame.h>
}

#include <cstdint>

#include "platform/codecsdk/engine/AvPictureResize.h"
#include "platform/codecsdk/engine/UccConverter.h"
#include "platform/codecsdk/records/VideoDecoderRecords.h"

namespace platform::codecsdk {

// 0 on success; 1 for a pixel layout the converter does not read or a
// conversion that fails.
std::uint32_t CopyAvPicture(UccConverter* converter, AvPictureResize& resize, const AVFrame& frame,
                            const McFrameDescriptor& descriptor);

}  // namespace platform::codecsdk
