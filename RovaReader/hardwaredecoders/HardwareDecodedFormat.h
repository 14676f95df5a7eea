#pragma once
// The last step of a hardware decoder's output format: the decoded
// pictures' chroma format (1 4:2:0, 2 4:2:2, 3 4:4:4), bit depth and native
// FourCC set on the stream's format, and the decoder's two format log lines.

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
