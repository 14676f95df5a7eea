#pragma once
// The uncompressed media the encode tests feed their encoders and
// multiplexers. A test that needs a display shape or a field order sets it
// on the format it gets.

#include <functional>

#include "RovaAudio.h"
#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComPtr.h"

// Interleaved PCM.
platform::ComPtr<IRovaAudioInfo> PcmFormat(INT channels, INT samplesPerSec = 48000, INT bitsPerSample = 16);

// NV12 pictures of width × height; frameRate is a RovaMakePair.
platform::ComPtr<IRovaVideoInfo> Nv12Format(UINT width, UINT height, UINT64 frameRate = RovaMakePair(25, 1));

// A system-memory picture of format whose byte i is byteAt(i).
platform::ComPtr<IRovaVideoFrame> FilledPicture(IRovaVideoInfo* format, const std::function<BYTE(INT)>& byteAt);
