#pragma once
// What the encoder set-up leaves for the run: the destination formats with
// the frame and scaler of the video path and the working buffers of the
// audio path, the encode operator and the split limits.

#include "RovaTool.h"
#include "TeskEncOperator.h"
#include "platform/com/ComPtr.h"

struct EncodeDestination {
  platform::ComPtr<IRovaVideoInfo> video;
  platform::ComPtr<IRovaVideoFrame> frame;
  platform::ComPtr<IRovaStretch> scaler;
  INT resizeMode = 0;  // the preset's dar_conversion
  bool progressiveOnly = false;
  platform::ComPtr<IRovaAudioInfo> audio;
  platform::ComPtr<IRovaBuffer> audioBuffers[2];
  platform::ComPtr<ITeskEncOpeartor> encodeOperator;
  INT splitSizeMB = 0;
  INT splitDurationSec = 0;
};
