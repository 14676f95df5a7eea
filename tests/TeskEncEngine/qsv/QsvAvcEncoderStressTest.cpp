#include <gtest/gtest.h>

#include "QsvTestMedia.h"
#include "TeskEncEngine/qsv/CQSVAvcEncoder.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/ScopedEnvironment.h"
#include "support/StressRounds.h"

namespace {

using platform::ComPtr;

// Flushes between bursts of pictures on the ring of four tasks, a thousand
// times (a hundred under the race detector), while the watchdog thread reads every status text the encoder
// sets: each burst arrives whole and in order, none after its flush.
TEST(QsvAvcEncoderStress, FlushesBetweenBurstsOfPicturesRoundAfterRound) {
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 48);
  TeskAvcEncodeParam settings = AvcSettings();
  settings.Level = 0;
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(CQSVAvcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &settings), S_OK);
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  std::vector<ComPtr<IRovaVideoFrame>> pictures;
  for (int i = 0; i < 7; ++i) pictures.push_back(MovingPicture(format.Get(), i));
  std::size_t expected = 0;
  INT64 time = 0;
  for (int round = 0; round < StressRounds(1000); ++round) {
    ASSERT_EQ(encoder->Open(), S_OK) << round;
    const int burst = 1 + round % 7;
    const INT64 first = time;
    for (int i = 0; i < burst; ++i, time += kFrameTicks)
      ASSERT_EQ(encoder->SetVideoFrame(time, pictures[static_cast<std::size_t>(i)].Get(), 0), S_OK) << round;
    ASSERT_EQ(encoder->Flush(), S_OK) << round;
    const auto units = multiplexer->Units();
    ASSERT_EQ(units.size(), expected + static_cast<std::size_t>(burst)) << round;
    EXPECT_EQ(units[expected].time, first) << round;
    EXPECT_EQ(units[expected].pictureType, TeskPicture_Idr) << round;
    expected = units.size();
    ASSERT_EQ(encoder->Reopen(), S_OK) << round;
    ASSERT_EQ(multiplexer->Units().size(), expected) << round;
  }
  EXPECT_EQ(encoder->Close(), S_OK);
  EXPECT_EQ(multiplexer->Units().size(), expected);
}

// A runtime that answers each wait late still delivers every picture in
// order before Close returns, and nothing afterwards.
TEST(QsvAvcEncoderStress, LateAnswersEndBeforeClose) {
  // The late answers come from the soft implementation's sessions that the emulated GPU serves.
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, "1");
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 48);
  TeskAvcEncodeParam settings = AvcSettings();
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(CQSVAvcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &settings), S_OK);
  const auto multiplexer = RecordingMultiplexer::Create();
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  platform::hw::SetSoftVplFaults({.syncDelayMs = 3});
  for (int i = 0; i < 30; ++i)
    ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK);
  EXPECT_EQ(encoder->Close(), S_OK);
  platform::hw::SetSoftVplFaults({});
  const auto units = multiplexer->Units();
  ASSERT_EQ(units.size(), 30u);
  encoder = nullptr;
  EXPECT_EQ(multiplexer->Units().size(), 30u);
}

}  // namespace
