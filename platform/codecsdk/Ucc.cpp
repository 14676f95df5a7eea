/*
 * Exposes the converter engine as plain functions that return 0 on success and 1 for the bad
 * arguments they catch themselves. Binding a frame and checking a pair need no handle; only the
 * conversion does.
 */
#include "platform/codecsdk/Ucc.h"

#include "platform/codecsdk/engine/UccConverter.h"
#include "platform/codecsdk/engine/UccFrameBinding.h"

namespace platform::codecsdk {

UccHandle UCC_Create(const McCallbacks* callbacks) { return NewUccConverter(callbacks); }

int UCC_Destroy(UccHandle handle) {
  FreeUccConverter(handle);
  return 0;
}

int UCC_InitFrameBuffer(UccFrame* frame, std::uint8_t* buffer, const UccFrameDescriptor* descriptor) {
  // A picture has one to four planes. A refused call leaves the frame unchanged.
  if (!frame || !buffer || !descriptor || descriptor->planeCount < 1 || descriptor->planeCount > 4) return 1;
  *frame = BindUccFrame(buffer, *descriptor);
  return 0;
}

int UCC_CheckSettings(const McCallbacks* callbacks, const UccFrame* destination, const UccFrame* source,
                      const UccSettings* settings, int /*flags*/) {
  return CheckUccSettings(callbacks, destination, source, settings);
}

int UCC_Transform(UccHandle handle, UccFrame* destination, const UccFrame* source, const UccSettings* settings) {
  // Only the handle is checked here; the frames and settings go to the engine as given.
  return handle ? UccConvert(*handle, destination, source, settings) : 1;
}

}  // namespace platform::codecsdk
