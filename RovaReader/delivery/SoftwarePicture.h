#pragma once
// One picture as a software decoder hands it out: its planes in the order
// the converter's source FourCC lays them, the stream format it shows, and
// its time. The decoder keeps the memory until the picture is released.

#include <cstdint>

#include "RovaLogger.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/codecsdk/VideoDecoder.h"
#include "platform/win/Types.h"

struct SoftwarePicture {
  // The converter's source layout; 0 when the converter takes none.
  UINT sourceFourCC = 0;
  INT width = 0;
  INT height = 0;
  const std::uint8_t* plane[3] = {};
  INT stride[3] = {};
  INT primaries = platform::codecsdk::kUccUnspecified;
  INT transfer = platform::codecsdk::kUccUnspecified;
  INT matrix = platform::codecsdk::kUccUnspecified;
  bool fullRange = false;
  // What the stream's video info records at the first picture.
  UINT infoFourCC = 0;
  INT colourFormat = 1;
  INT bitDepth = 8;
  std::int64_t time = 0;
};

// Converts picture into destination with the converter; S_OK, or
// ROVA_E_COLOR_CONVERSION when the converter refuses or fails. A refused
// colour pairing is logged and converted with unspecified colour values.
[[nodiscard]] HRESULT ConvertSoftwarePicture(platform::codecsdk::UccHandle converter,
                                             const platform::codecsdk::McCallbacks* callbacks, IRovaLogger* logger,
                                             const SoftwarePicture& picture,
                                             const platform::codecsdk::McFrameDescriptor& destination,
                                             bool destinationProgressive);
