#pragma once
// Format records that many tests start from.

#include <gtest/gtest.h>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"

inline platform::ComPtr<IRovaAudioInfo> MakeAudioFormat(INT samplesPerSec, INT bitsPerSample, INT channels) {
  platform::ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  format->SetSamplesPerSec(samplesPerSec);
  format->SetBitsPerSample(bitsPerSample);
  format->SetChannels(channels);
  return format;
}

inline platform::ComPtr<IRovaVideoInfo> MakeVideoFormat(UINT fourCC, INT width, INT height) {
  platform::ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // Codes outside the record's table are kept too, and some tests hand them on purpose.
  (void)format->SetFourCC(fourCC);
  format->SetSize(RovaMakePair(width, height));
  return format;
}
