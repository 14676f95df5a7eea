/*
 * Feeds byte and sample counts to a bitrate calculator and checks the two rates it reports. The
 * exact rate is total bytes * 8 * sampling rate / total samples; the nominal rate is the exact
 * one, snapped to a 16,000 step when it lies inside a fixed range. Samples have to be added before
 * GetBitrate can succeed, and the totals run over every AddSample call on the same object.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

ComPtr<IRovaAudioBitrateCalc> MakeCalc(INT samplesPerSec, IRovaLogger* logger = nullptr) {
  IRovaAudioBitrateCalc* calc = nullptr;
  EXPECT_EQ(CreateRovaAudioBitrateCalc(&calc, samplesPerSec, logger), S_OK);
  return ComPtr<IRovaAudioBitrateCalc>::Adopt(calc);
}

TEST(AudioBitrateCalc, SnapsToTheNearest16KbitStepInsideTheRange) {
  struct Case {
    INT exact, nominal;
  };
  // Snapping covers exact rates above 24,000 up to and including 1,160,000; outside that the
  // nominal rate equals the exact one. A tie goes to the lower step: 40,000 lies midway between
  // 32,000 and 48,000 and gives 32,000, while 40,001 gives 48,000.
  const Case table[] = {
      {1, 1},
      {24000, 24000},
      {24001, 32000},
      {40000, 32000},
      {40001, 48000},
      {127999, 128000},
      {136000, 128000},
      {136001, 144000},
      {1144000, 1136000},
      {1144001, 1152000},
      {1160000, 1152000},
      {1160001, 1160001},
  };
  for (const Case& c : table) {
    // 8,000 samples per second over 64,000 samples: the exact rate equals the byte count.
    auto calc = MakeCalc(8000);
    ASSERT_EQ(calc->AddSample(c.exact, 64000), S_OK);
    INT nominal = 0, exact = 0;
    ASSERT_EQ(calc->GetBitrate(&nominal, &exact), S_OK);
    EXPECT_EQ(exact, c.exact);
    EXPECT_EQ(nominal, c.nominal) << "exact " << c.exact;
  }
}

TEST(AudioBitrateCalc, MeasuresOverEverySampleAddedInSixtyFourBits) {
  auto mp3 = MakeCalc(44100);
  mp3->AddSample(4000, 1152);
  INT nominal = 0, exact = 0;
  ASSERT_EQ(mp3->GetBitrate(&nominal, &exact), S_OK);
  // 4,000 bytes * 8 * 44,100 / 1,152 samples = 1,225,000.
  EXPECT_EQ(exact, 1225000);
  EXPECT_EQ(nominal, 1225000) << "above the snapping range";

  // A long stream whose sample total passes 32 bits.
  auto aac = MakeCalc(48000);
  // The totals are 1,000,000,000 bytes and 48,000,000,000 samples, which is 1,000,000 seconds,
  // hence 8,000 bits per second. Either output of GetBitrate may be null.
  for (int i = 0; i < 1000; ++i) aac->AddSample(1000000, 48000000);
  ASSERT_EQ(aac->GetBitrate(nullptr, &exact), S_OK);
  EXPECT_EQ(exact, 8000);
  ASSERT_EQ(aac->GetBitrate(&nominal, nullptr), S_OK);
  EXPECT_EQ(nominal, 8000);
}

// A decoder may claim any sampling rate and feed any amount of data: the
// product of rate, bytes and 8 must not wrap, and a rate that no 32-bit
// value holds is reported as no value (0), never as a negative or cut rate.
TEST(AudioBitrateCalc, KeepsTheWholeProductAndReportsRatesPast32BitsAsNoValue) {
  struct Case {
    const char* what;
    INT samplesPerSec;
    std::vector<std::pair<INT, INT>> added;  // bytes, samples
    INT exact, nominal;
  };
  // The first entry adds 2^31 bytes over 8 seconds, which gives 2^31 bits per second, one more
  // than INT32_MAX. In the last two entries the product passes the signed 64-bit range:
  // 600,000,000 * 8 * INT32_MAX is about 1.03e19. The last one still divides by 8,000,000,000
  // samples to exactly INT32_MAX, so a large product alone must not lead to 0.
  const Case table[] = {
      {"one bit per second past the range", 8000, {{1073741824, 32000}, {1073741824, 32000}}, 0, 0},
      {"terabits per second", 48000, {{1000000000, 100000}}, 0, 0},
      {"bytes taken back below zero", 48000, {{1000, 1152}, {-2000, 0}}, 0, 0},
      {"largest claimed rate, a few hundred megabytes", INT32_MAX, {{600000000, 1000}}, 0, 0},
      {"largest claimed rate over a gigabyte",
       INT32_MAX,
       {{1000000000, 2000000000}, {0, 2000000000}, {0, 2000000000}, {0, 2000000000}},
       INT32_MAX,
       INT32_MAX},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    auto calc = MakeCalc(c.samplesPerSec);
    for (const auto& [bytes, samples] : c.added) ASSERT_EQ(calc->AddSample(bytes, samples), S_OK);
    // Starting at -1 shows that the 0 for no value was really written.
    INT nominal = -1, exact = -1;
    ASSERT_EQ(calc->GetBitrate(&nominal, &exact), S_OK);
    EXPECT_EQ(exact, c.exact);
    EXPECT_EQ(nominal, c.nominal);
  }
}

TEST(AudioBitrateCalc, RefusesToMeasureWithoutRateOrSamples) {
  auto logger = RecordingLogger::Create();
  INT nominal = -1, exact = -1;

  auto noRate = MakeCalc(0, logger.Get());
  noRate->AddSample(1000, 1000);
  EXPECT_EQ(noRate->GetBitrate(&nominal, &exact), E_INVALIDARG);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"SamplesPerSec is 0. cannot calculate"));

  auto noSamples = MakeCalc(48000, logger.Get());
  noSamples->AddSample(1000, 0);
  EXPECT_EQ(noSamples->GetBitrate(&nominal, &exact), E_INVALIDARG);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"toal sample sum is 0. cannot calculate"));

  // A refused measurement leaves both outputs alone, whereas a rate out of range succeeds and
  // writes 0.
  EXPECT_EQ(nominal, -1);
  EXPECT_EQ(exact, -1);
}

}  // namespace
