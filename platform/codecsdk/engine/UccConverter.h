#pragma once
// The colour converter behind Ucc.h: one libswscale context (kept while the
// sizes, formats and colours stay), the kernels of our own for the FourCCs
// libswscale cannot take, the deinterlacers and the direct paths to RGB.
// A refused pair is reported through the callbacks' error hook. A converter
// serves one thread at a time.

#include "platform/codecsdk/records/McCallbacks.h"
#include "platform/codecsdk/records/UccFrame.h"

namespace platform::codecsdk {

struct UccConverter;

// Null when the converter cannot be made. The callbacks (may be null) must
// outlive it; FFmpeg's messages about the conversion reach them.
UccConverter* NewUccConverter(const McCallbacks* callbacks);
void FreeUccConverter(UccConverter* converter);

// 0 when source can be turned into destination with settings.
int CheckUccSettings(const McCallbacks* callbacks, const UccFrame* destination, const UccFrame* source,
                     const UccSettings* settings);
// Checks the pair as above and converts it; 0 on success.
int UccConvert(UccConverter& converter, UccFrame* destination, const UccFrame* source, const UccSettings* settings);

}  // namespace platform::codecsdk
