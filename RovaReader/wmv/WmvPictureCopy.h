#pragma once
// Copies one decoded Windows Media picture (NV12 as the SDK hands it out)
// into a caller's planes: NV12 row by row, any other FourCC through the
// colour converter.

#include "RovaLogger.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/codecsdk/VideoDecoder.h"
#include "platform/wmf/NssBuffer.h"

// The SDK's NV12 layout: the planes one after another, rows as wide as the
// picture rounded up to even. 0 on success.
int DescribeWmvSample(platform::codecsdk::UccFrameDescriptor* layout, INT width, INT height);

struct WmvConverter {
  platform::codecsdk::UccHandle handle;
  const platform::codecsdk::McCallbacks* callbacks;
  IRovaLogger* logger;
};

// E_FAIL for a sample too short for a width x height picture (nothing is
// written then); ROVA_E_COLOR_CONVERSION when the converter fails.
[[nodiscard]] HRESULT CopyWmvPicture(const platform::wmf::NssBuffer& sample, INT width, INT height, bool progressive,
                                     const WmvConverter& converter,
                                     const platform::codecsdk::McFrameDescriptor& destination);
