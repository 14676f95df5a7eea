#include "platform/codecsdk/Ucc.h"

#include "platform/codecsdk/engine/UccConverter.h"

namespace platform::codecsdk {

UccHandle UCC_Create(const McCallbacks* callbacks) { return NewUccConverter(callbacks); }

int UCC_Destroy(UccHandle handle) {
  FreeUccConverter(handle);
  return 0;
}

int UCC_InitFrameBuffer(UccFrame* frame, std::uint8_t* buffer, const UccFrameDescriptor* descriptor) {
  if (!frame || !buffer || !descriptor || descriptor->planeCount < 1 || descriptor->planeCount > 4) return 1;
  *frame = {};
  frame->fourCC = descriptor->fourCC;
  frame->width = descriptor->width;
  frame->height = descriptor->height;
  for (int k = 0; k < descriptor->planeCount; ++k) {
    frame->stride[k] = descriptor->stride[k];
    frame->plane[k] = buffer + descriptor->offset[k];
  }
  frame->colourPrimaries = kUccUnspecified;
  frame->transferCharacteristics = kUccUnspecified;
  frame->matrixCoefficients = kUccUnspecified;
  frame->progressive = 1;
  return 0;
}

int UCC_CheckSettings(const McCallbacks* callbacks, const UccFrame* destination, const UccFrame* source,
                      const UccSettings* settings, int /*flags*/) {
  return CheckUccSettings(callbacks, destination, source, settings);
}

int UCC_Transform(UccHandle handle, UccFrame* destination, const UccFrame* source, const UccSettings* settings) {
  return handle ? UccConvert(*handle, destination, source, settings) : 1;
}

}  // namespace platform::codecsdk
