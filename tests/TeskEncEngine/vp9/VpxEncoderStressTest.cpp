// Flush and Close from one thread racing the deliveries of the thread that
// encodes: calls are serialised, and once Close has returned no packet
// reaches the multiplexer.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TeskEncEngine/vp9/CVpxEncoder.h"
#include "qsv/QsvTestMedia.h"
#include "support/StressRounds.h"

namespace {

using platform::ComPtr;

TEST(VpxEncoderStress, FlushAndCloseRacingTheEncodingThreadDeliverNothingAfterClose) {
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 48);
  std::vector<ComPtr<IRovaVideoFrame>> frames;
  for (int i = 0; i < 4; ++i) frames.push_back(MovingPicture(format.Get(), i));
  for (int round = 0; round < StressRounds(500); ++round) {
    TeskVp9EncodeParam settings{};
    settings.Bitrate = 200000;
    settings.EncodeQuality = 7;
    ComPtr<ITeskVideoEncoder> encoder;
    ASSERT_EQ(CVpxEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &settings), S_OK);
    const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
    std::atomic<std::size_t> unitsAtClose{0};
    std::thread encoding([&] {
      // Frames racing Close may be refused; what reaches the multiplexer is judged.
      for (int i = 0; i < 40; ++i) (void)encoder->SetVideoFrame(i * kFrameTicks, frames[i % frames.size()].Get(), 0);
    });
    std::this_thread::yield();
    const HRESULT flushed = encoder->Flush();
    EXPECT_TRUE(flushed == S_FALSE || flushed == S_OK) << round;
    EXPECT_EQ(encoder->Close(), S_OK);
    unitsAtClose = multiplexer->Units().size();
    encoding.join();
    ASSERT_EQ(multiplexer->Units().size(), unitsAtClose.load()) << round;
  }
}

}  // namespace
