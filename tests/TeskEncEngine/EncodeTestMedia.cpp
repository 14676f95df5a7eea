/*
 * Builds the raw pictures and sound that tests push through encoders. A format object comes first;
 * FilledPicture makes a system-memory frame from it and writes its bytes. JobPicture and JobTone
 * work out their content from an index or a sample position alone, so the same arguments give the
 * same bytes.
 */
#include "EncodeTestMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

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

ComPtr<IRovaVideoFrame> JobPicture(IRovaVideoInfo* format, int index) {
  // A row is taken as 320 bytes, and the cast keeps the low 8 bits. Byte 330 of picture 2 is 10 /
  // 3 + 1 / 5 + 8 = 11.
  return FilledPicture(format, [index](INT i) { return static_cast<BYTE>((i % 320) / 3 + (i / 320) / 5 + index * 4); });
}

std::vector<BYTE> JobTone(INT channels, std::size_t first, std::size_t samples) {
  std::vector<BYTE> block(samples * static_cast<std::size_t>(channels) * 2);
  for (std::size_t i = 0; i < samples; ++i) {
    for (INT c = 0; c < channels; ++c) {
      // The phase counts from first + i, so a block that starts where the last one ended continues
      // the wave without a jump.
      const auto value = static_cast<std::int16_t>(
          5000 * std::sin(2 * M_PI * (330 + 110 * c) * static_cast<double>(first + i) / 48000));
      const std::size_t at = (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * 2;
      block[at] = static_cast<BYTE>(value & 0xFF);
      block[at + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    }
  }
  return block;
}
