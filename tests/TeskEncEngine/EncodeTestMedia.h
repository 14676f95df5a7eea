#pragma once
// The uncompressed media the encode tests feed their encoders and
// multiplexers. A test that needs a display shape or a field order sets it
// on the format it gets.

#include <cstddef>
#include <functional>
#include <vector>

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

// Picture index of a job's 320-wide NV12 pictures: a gradient that moves on
// with every index.
platform::ComPtr<IRovaVideoFrame> JobPicture(IRovaVideoInfo* format, int index);

// samples frames of 16-bit 48 kHz PCM from frame first on, channel c a tone
// of 330 + 110 c Hz.
std::vector<BYTE> JobTone(INT channels, std::size_t first, std::size_t samples);
