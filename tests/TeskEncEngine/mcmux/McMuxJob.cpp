#include "McMuxJob.h"

#include <gtest/gtest.h>

#include <cmath>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine/aac/CMcAacEncoder.h"
#include "TeskEncEngine/mpa/CMFTMpaEncoder.h"
#include "support/LibavVideoEncoder.h"
#include "support/VideoCopyingMultiplexer.h"

namespace {

using platform::ComPtr;

constexpr INT64 kTicks = 27000000;
constexpr std::size_t kSamplesPerFrame = 1920;  // 40 ms at 48 kHz

ComPtr<IRovaVideoFrame> Picture(IRovaVideoInfo* format, int index) {
  return FilledPicture(format, [index](INT i) { return static_cast<BYTE>((i % 320) / 3 + (i / 320) / 5 + index * 4); });
}

std::vector<BYTE> Tone(INT channels, std::size_t first) {
  std::vector<BYTE> block(kSamplesPerFrame * static_cast<std::size_t>(channels) * 2);
  for (std::size_t i = 0; i < kSamplesPerFrame; ++i) {
    for (INT c = 0; c < channels; ++c) {
      const auto value = static_cast<std::int16_t>(
          5000 * std::sin(2 * M_PI * (330 + 110 * c) * static_cast<double>(first + i) / 48000));
      const std::size_t at = (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * 2;
      block[at] = static_cast<BYTE>(value & 0xFF);
      block[at + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    }
  }
  return block;
}

void Note(HRESULT& first, HRESULT result) {
  if (FAILED(result) && SUCCEEDED(first)) first = result;
}

}  // namespace

ComPtr<IRovaVideoInfo> McMuxNv12(UINT width, UINT height) {
  auto format = Nv12Format(width, height);
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(4, 3)), S_OK);
  format->SetFieldOrder(2);
  return format;
}

McMuxJobResult RunMcMuxJob(ITeskMultiplexer* multiplexer, TeskCodecType videoCodec, const McMuxJobAudio& audio,
                           int frames) {
  McMuxJobResult result;
  const auto videoFormat = McMuxNv12(320, 240);
  ComPtr<ITeskVideoEncoder> video;
  if (videoCodec != TeskCodec_UnknownVideo) {
    EXPECT_EQ(CreateLibavVideoEncoder(video.ReleaseAndGetAddressOf(), nullptr, videoFormat.Get(), videoCodec, 800000),
              S_OK);
  }
  ComPtr<ITeskAudioEncoder> encoder;
  const auto audioFormat = PcmFormat(audio.channels);
  if (audio.codec == TeskCodec_Aac) {
    TeskAacEncodeParam aac;
    aac.Bitrate = 128000;
    EXPECT_EQ(CMcAacEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, audioFormat.Get(), &aac), S_OK);
  } else if (audio.codec == TeskCodec_MpegAudio) {
    TeskMpaEncodeParam mpa;
    mpa.Bitrate = 192000;
    EXPECT_EQ(CMFTMpaEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, audioFormat.Get(), &mpa), S_OK);
  }
  ComPtr<VideoCopyingMultiplexer> copy(new VideoCopyingMultiplexer(multiplexer));
  EXPECT_EQ(copy->Open(video.Get(), encoder.Get()), S_OK);
  if (video) {
    EXPECT_EQ(video->SetMultiplexer(copy.Get()), S_OK);
    EXPECT_EQ(video->Open(), S_OK);
  }
  if (encoder) {
    EXPECT_EQ(encoder->SetMultiplexer(copy.Get()), S_OK);
    EXPECT_EQ(encoder->Open(), S_OK);
  }
  for (int i = 0; i < frames; ++i) {
    const INT64 time = i * kTicks / 25;
    if (encoder) {
      const auto block = Tone(audio.channels, static_cast<std::size_t>(i) * kSamplesPerFrame);
      Note(result.pushes, encoder->SetAudioBuffer(time, block.data(), static_cast<UINT>(block.size())));
    }
    if (video) Note(result.pushes, video->SetVideoFrame(time, Picture(videoFormat.Get(), i).Get(), 0));
  }
  if (encoder) Note(result.pushes, encoder->Flush());
  if (video) Note(result.pushes, video->Flush());
  if (video) {
    EXPECT_EQ(video->SetMultiplexer(nullptr), S_OK);
  }
  if (encoder) {
    EXPECT_EQ(encoder->SetMultiplexer(nullptr), S_OK);
  }
  result.videoBytes = copy->VideoBytes();
  return result;
}
