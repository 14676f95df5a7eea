#include "EncodeTestMedia.h"

#include <gtest/gtest.h>

using platform::ComPtr;

ComPtr<IRovaAudioInfo> PcmFormat(INT channels, INT samplesPerSec, INT bitsPerSample) {
  ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  format->SetSamplesPerSec(samplesPerSec);
  format->SetBitsPerSample(bitsPerSample);
  format->SetChannels(channels);
  return format;
}

ComPtr<IRovaVideoInfo> Nv12Format(UINT width, UINT height, UINT64 frameRate) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(RovaFourCC("NV12")), S_OK);
  format->SetSize(RovaMakePair(width, height));
  format->SetFrameRate(frameRate);
  return format;
}

ComPtr<IRovaVideoFrame> FilledPicture(IRovaVideoInfo* format, const std::function<BYTE(INT)>& byteAt) {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr), S_OK);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  for (INT i = 0; i < memory->GetBufferSize(); ++i) memory->GetBufferPointer()[i] = byteAt(i);
  return frame;
}
