/*
 * Builds a UccFrame over existing memory by adding each plane's offset to the buffer's address; no
 * samples are copied.
 */
#include "platform/codecsdk/engine/UccFrameBinding.h"

namespace platform::codecsdk {

UccFrame BindUccFrame(std::uint8_t* buffer, const UccFrameDescriptor& descriptor) {
  // Planes past planeCount keep the null pointer and zero stride set here.
  UccFrame frame{};
  frame.fourCC = descriptor.fourCC;
  frame.width = descriptor.width;
  frame.height = descriptor.height;
  for (int k = 0; k < descriptor.planeCount; ++k) {
    frame.stride[k] = descriptor.stride[k];
    frame.plane[k] = buffer + descriptor.offset[k];
  }
  frame.colourPrimaries = kUccUnspecified;
  frame.transferCharacteristics = kUccUnspecified;
  frame.matrixCoefficients = kUccUnspecified;
  frame.progressive = 1;
  return frame;
}

}  // namespace platform::codecsdk
