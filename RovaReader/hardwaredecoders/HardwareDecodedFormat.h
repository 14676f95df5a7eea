#pragma once
// What the hardware decoders share about their output: the decoded
// pictures' chroma format (1 4:2:0, 2 4:2:2, 3 4:4:4), bit depth and native
// FourCC set on the stream's format with the decoder's two format log lines,
// the decoder's aspect ratio taking the container's place, and a picture's
// conversion with the colour the format records.

#include "RovaReader/delivery/SoftwarePicture.h"
#include "RovaVideoInfo.h"
#include "common/log/RovaLog.h"

struct HardwareDecodedLayout {
  INT colourFormat;
  INT depth;
  bool fullRange;
  UINT native;
};

// colour is the format's colour description, or null when it has none.
void SetHardwareDecodedLayout(const CRovaLog& log, IRovaVideoInfo& format, IRovaVideoColorDescriptionInfo* colour,
                              const HardwareDecodedLayout& layout);

// x:y is the decoder's display aspect ratio, reduced.
void TakeDecodedAspectRatio(const CRovaLog& log, IRovaVideoInfo& format, INT x, INT y);

// Converts source, whose planes are set, with the colour description and
// range that format records.
HRESULT ConvertDecodedPicture(SoftwarePicture source, IRovaVideoInfo& format, platform::codecsdk::UccHandle converter,
                              const platform::codecsdk::McCallbacks* callbacks, const CRovaLog& log,
                              const platform::codecsdk::McFrameDescriptor& destination);
