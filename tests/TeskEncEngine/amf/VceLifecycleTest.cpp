/*
 * Drives the AVC encoder on an emulated AMF runtime through its life: made, opened, fed frames,
 * flushed, reopened and closed, with failures injected at its input, its output and the
 * multiplexer. Running bundles one encoder with its recording multiplexer, logger and format, and
 * the tests read the results back from those recorders. Coded pictures are taken out on a separate
 * thread, so a failure there reaches the caller through a later SetVideoFrame or Flush. Each test
 * declares the emulated device before Running, so the encoder is released while the emulation is
 * still on.
 */
#include <gtest/gtest.h>

#include <thread>

#include "RovaTool.h"
#include "TeskEncEngine/amf/CVCEAvcEncoder.h"
#include "TeskEncEngine/amf/CVCEHevcEncoder.h"
#include "TeskEncodeResult.h"
#include "VceTestSupport.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "qsv/QsvTestMedia.h"
#include "support/RecordingMultiplexer.h"
#include "support/RecordingTeskLogger.h"
#include "support/StressRounds.h"

namespace {

using platform::ComPtr;
using platform::hw::EmulatedAmfSettings;
using Level = RecordingTeskLogger::Level;

struct Running {
  ComPtr<ITeskVideoEncoder> encoder;
  ComPtr<RecordingMultiplexer> multiplexer = RecordingMultiplexer::Create();
  ComPtr<RecordingTeskLogger> logger = RecordingTeskLogger::Create();
  ComPtr<IRovaVideoInfo> format = MakeFormat(VideoFourCC_NV12, 160, 128);

  // The back end made and opened, its waits cut to waitMs.
  void Start(unsigned int waitMs = CVCEBaseEncoder::kWaitLimitMs) {
    ASSERT_EQ(MakeVce<CVCEAvcEncoder>(encoder, format.Get(), VceAvcSettings(), logger.Get()), S_OK);
    // The cast holds only because MakeVce was asked for a CVCEAvcEncoder just above; the limit is
    // set before Open, so it is in force from the first frame.
    static_cast<CVCEBaseEncoder*>(encoder.Get())->SetWaitLimit(waitMs);
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
  }
  // The temporary picture lives until the end of the full expression, so the raw pointer stays
  // valid for the whole call.
  HRESULT Frame(int index) {
    return encoder->SetVideoFrame(index * kFrameTicks, MovingPicture(format.Get(), index).Get(), 0);
  }
};

TEST(VceLifecycle, FrameOfAnotherSizeOrFourCCIsNotSubmitted) {
  ScopedEmulatedAmf device;
  Running run;
  run.Start();
  const auto wide = MakeFormat(VideoFourCC_NV12, 320, 128);
  EXPECT_EQ(run.encoder->SetVideoFrame(0, MovingPicture(wide.Get(), 0).Get(), 0), TESK_E_FRAME_NOT_SUBMITTED);
  const auto unknown = MakeFormat(0x31313131, 160, 128);
  EXPECT_EQ(run.encoder->SetVideoFrame(0, MovingPicture(unknown.Get(), 0).Get(), 0), TESK_E_FRAME_NOT_SUBMITTED);
  // The refused frames must leave the encoder usable and time 0 still free for this one.
  EXPECT_EQ(run.Frame(0), S_OK);
  EXPECT_EQ(run.encoder->Flush(), S_OK);
  // Only the one good frame was coded.
  EXPECT_EQ(run.multiplexer->Units().size(), 1u);
  EXPECT_EQ(run.encoder->Close(), S_OK);
}

TEST(VceLifecycle, FlushBeforeOpenAndTwiceFindNoThread) {
  ScopedEmulatedAmf device;
  Running run;
  // Made by hand instead of through Start, because Start would also open the encoder.
  ASSERT_EQ(MakeVce<CVCEAvcEncoder>(run.encoder, run.format.Get(), VceAvcSettings(), nullptr), S_OK);
  EXPECT_EQ(run.encoder->Flush(), S_OK);
  EXPECT_EQ(run.encoder->Flush(), S_OK);
  EXPECT_EQ(run.encoder->Close(), S_OK);
  // After Close no component is left: Flush has nothing to drain.
  EXPECT_EQ(run.encoder->Flush(), S_FALSE);
  EXPECT_EQ(run.encoder->Open(), TESK_E_INVALID_PARAMETER);
}

TEST(VceLifecycle, AComponentThatStaysFullEndsInTheBoundedFailure) {
  EmulatedAmfSettings settings;
  settings.alwaysInputFull = true;
  ScopedEmulatedAmf device(settings);
  Running run;
  // The short limit keeps the test quick, and the logged text below quotes it, so the two must
  // change together.
  run.Start(200);
  EXPECT_EQ(run.Frame(0), TESK_E_TIMEOUT);
  EXPECT_EQ(run.encoder->Flush(), TESK_E_TIMEOUT);
  EXPECT_EQ(run.encoder->Close(), S_OK);
  EXPECT_TRUE(run.logger->Contains(Level::Error, L"SubmitInput() timed out. (200ms)"));
}

TEST(VceLifecycle, OutputRefusedMidStreamIsAnsweredBySetVideoFrameAndFlush) {
  EmulatedAmfSettings settings;
  // Outputs count from zero: 0, 1 and 2 are delivered, which gives the three units expected at the
  // end.
  settings.failOutputFrom = 3;
  ScopedEmulatedAmf device(settings);
  Running run;
  run.Start(2000);
  HRESULT hr = S_OK;
  // Which frame sees the failure depends on thread timing, so frames are pushed until one is
  // refused; 200 is only a bound that keeps a missed failure from looping on.
  for (int i = 0; i < 200 && SUCCEEDED(hr); ++i) hr = run.Frame(i);
  EXPECT_EQ(hr, TESK_E_ENCODER_RESOURCES);
  EXPECT_EQ(run.encoder->Flush(), TESK_E_ENCODER_RESOURCES);
  EXPECT_EQ(run.multiplexer->Units().size(), 3u);
  EXPECT_EQ(run.encoder->Close(), S_OK);
}

TEST(VceLifecycle, AMultiplexerRefusalEndsTheThreadAndIsAnswered) {
  ScopedEmulatedAmf device;
  Running run;
  run.Start(2000);
  // Set before the first frame, so the very first coded picture is refused.
  run.multiplexer->AnswerPushesWith(TESK_E_WRITE_FILE);
  HRESULT hr = S_OK;
  for (int i = 0; i < 200 && SUCCEEDED(hr); ++i) hr = run.Frame(i);
  EXPECT_EQ(hr, TESK_E_WRITE_FILE);
  EXPECT_EQ(run.encoder->Flush(), TESK_E_WRITE_FILE);
  EXPECT_EQ(run.encoder->Close(), S_OK);
  EXPECT_TRUE(run.logger->Contains(Level::Error, L"m_pMultiplexer->SetVideoEsBuffer() failed 80040506"));
}

TEST(VceLifecycle, ReopenStartsANewComponentFromTheKeptRecord) {
  ScopedEmulatedAmf device;
  Running run;
  run.Start();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(run.Frame(i), S_OK);
  ASSERT_EQ(run.encoder->Flush(), S_OK);
  // Reopen alone does not start encoding: Open must follow. The multiplexer is not set again, so
  // the encoder has to keep it along with the settings.
  ASSERT_EQ(run.encoder->Reopen(), S_OK);
  EXPECT_EQ(run.encoder->GetBitrate(), 1000000);
  ASSERT_EQ(run.encoder->Open(), S_OK);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(run.Frame(i), S_OK);
  ASSERT_EQ(run.encoder->Flush(), S_OK);
  EXPECT_EQ(run.multiplexer->Units().size(), 10u);
  EXPECT_EQ(run.encoder->Close(), S_OK);
}

// Flush and Close race the retrieval thread still taking pictures out: the
// thread is joined, nothing is delivered after Close, nothing hangs.
TEST(VceLifecycle, FlushAndCloseRacingTheRetrievalThread) {
  ScopedEmulatedAmf device;
  for (int round = 0; round < StressRounds(1000); ++round) {
    Running run;
    run.Start();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run.Frame(i), S_OK);
    // Odd rounds flush first and must deliver all three pictures. Even rounds go straight to
    // Close, where the number delivered depends on timing and only has to stay fixed afterwards.
    if (round % 2) {
      ASSERT_EQ(run.encoder->Flush(), S_OK);
    }
    ASSERT_EQ(run.encoder->Close(), S_OK);
    const std::size_t delivered = run.multiplexer->Units().size();
    if (round % 2) {
      EXPECT_EQ(delivered, 3u);
    }
    // Gives a thread that outlived Close a chance to deliver, which the second count would show.
    std::this_thread::yield();
    EXPECT_EQ(run.multiplexer->Units().size(), delivered);
  }
}

// One row: what the emulated encoder can take, the field order of the source, and the
// PictureStructure value expected on the submitted frame.
struct StructureCase {
  const char* name;
  bool interlacedInput;
  INT fieldOrder;
  std::int64_t structure;
};

class VcePictureStructures : public ::testing::TestWithParam<StructureCase> {};

TEST_P(VcePictureStructures, FieldOrderDecidesOnlyWhenTheEncoderTakesInterlacedInput) {
  const StructureCase& set = GetParam();
  EmulatedAmfSettings settings;
  settings.interlacedInput = set.interlacedInput;
  ScopedEmulatedAmf device(settings);
  Running run;
  // Must come before Start and Frame, since both the encoder and the picture are made from this
  // format.
  ASSERT_EQ(run.format->SetFieldOrder(set.fieldOrder), S_OK);
  run.Start();
  // Drops the properties set while opening, so the trail taken after the frame holds only what the
  // frame itself caused.
  platform::hw::TakeEmulatedAmfEncoderProperties();
  ASSERT_EQ(run.Frame(0), S_OK);
  const auto trail = platform::hw::TakeEmulatedAmfEncoderProperties();
  EXPECT_EQ(PropertyValue(trail, L"PictureStructure"), set.structure);
  EXPECT_EQ(run.encoder->Close(), S_OK);
}

// The last row repeats the field order of the first with interlaced input switched off, and so
// expects the progressive value 1 instead of 2.
INSTANTIATE_TEST_SUITE_P(Table, VcePictureStructures,
                         ::testing::Values(StructureCase{"TopFirst", true, 0, 2},
                                           StructureCase{"BottomFirst", true, 1, 3},
                                           StructureCase{"Progressive", true, 2, 1},
                                           StructureCase{"TopFirstWithoutInterlace", false, 0, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
