/*
 * Runs a whole encoding job into a multiplexer supplied by the caller. The video and audio
 * encoders push through a wrapper that forwards to that multiplexer and keeps a copy of the video
 * units. Audio and pictures are fed in turn on one time line, both encoders are flushed, and only
 * then are they detached and the copied bytes handed back. Setup problems are reported as test
 * expectations, while failed pushes go into the result, so tests can provoke them.
 */
#include "McMuxJob.h"

#include <gtest/gtest.h>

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

// Keeps the first failure and ignores later ones; success codes such as S_FALSE don't count.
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
    // Multiplying first keeps the division exact: picture 1 is at 27,000,000 / 25 = 1,080,000
    // ticks.
    const INT64 time = i * kTicks / 25;
    if (encoder) {
      // The offset in samples continues the tone where the last block ended; block 2 starts at
      // sample 3,840.
      const auto block = JobTone(audio.channels, static_cast<std::size_t>(i) * kSamplesPerFrame, kSamplesPerFrame);
      Note(result.pushes, encoder->SetAudioBuffer(time, block.data(), static_cast<UINT>(block.size())));
    }
    if (video) Note(result.pushes, video->SetVideoFrame(time, JobPicture(videoFormat.Get(), i).Get(), 0));
  }
  // Flushing still pushes units the encoders held back, so it must come before detaching and
  // before the copied bytes are read.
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
