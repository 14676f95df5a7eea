#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JovExEncode/encodesource/SourceRange.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingTeskLogger.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

constexpr INT64 kSecond = 27000000;

ComPtr<IRovaVideoInfo> Video(UINT num, UINT den, INT fieldOrder) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(S_OK, CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr));
  EXPECT_EQ(S_OK, format->SetFourCC(VideoFourCC_NV12));
  format->SetSize(RovaMakePair(64, 64));
  format->SetFrameRate(RovaMakePair(num, den));
  format->SetFieldOrder(fieldOrder);
  return format;
}

ComPtr<IRovaAudioInfo> Audio(INT rate) {
  ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(S_OK, CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr));
  format->SetChannels(2);
  format->SetBitsPerSample(16);
  format->SetSamplesPerSec(rate);
  return format;
}

struct RangeCase {
  const char* name;
  UINT num, den;
  INT fieldOrder;
  INT totalFrames;
  INT samplesPerSec;
  INT64 audioLength;
  INT64 in, out;
  INT inFrame, outFrame;
  INT64 inSample, outSample;
  bool badRange;
};

const RangeCase kRangeCases[] = {
    {"25p IN and OUT", 25, 1, 2, 250, 48000, 480000, 1 * kSecond, 3 * kSecond, 25, 75, 48000, 144000, false},
    {"29.97i IN and OUT", 30000, 1001, 0, 300, 48000, 480480, kSecond, 2 * kSecond, 29, 59, 48000, 96000, false},
    {"59.94p whole file", 60000, 1001, 2, 600, 48000, 480480, -1, -1, 0, 600, 0, 480480, false},
    // Only IN: the audio ends where the video ends, not at its own end.
    {"29.97i only IN, audio longer", 30000, 1001, 0, 300, 48000, 500000, kSecond, -1, 29, 300, 48000, 480480, false},
    {"25p at 44.1 kHz only OUT", 25, 1, 2, 250, 44100, 441000, -1, 5 * kSecond, 0, 125, 0, 220500, false},
    {"OUT past the end clamped", 25, 1, 2, 250, 48000, 480000, 9 * kSecond, 20 * kSecond, 225, 250, 432000, 480000,
     true},
    {"section past the end", 25, 1, 2, 250, 48000, 480000, 12 * kSecond, 15 * kSecond, 250, 250, 480000, 480000, true},
    {"section offset mid-file at 59.94p", 60000, 1001, 2, 6000, 48000, 4804800, 60 * kSecond + kSecond / 2,
     61 * kSecond, 3626, 3656, 2904000, 2928000, false},
};

class SourceRanges : public testing::TestWithParam<RangeCase> {};

TEST_P(SourceRanges, ConvertTicksToFramesAndSamplesWithinTheFile) {
  const RangeCase& c = GetParam();
  auto logger = RecordingTeskLogger::Create();
  _SOURCE_INFO source;
  source.path = L"/clips/Müller 山田.mp4";
  source.in = c.in;
  source.out = c.out;
  SetSourceFrameRange(source, Video(c.num, c.den, c.fieldOrder).Get(), c.totalFrames, logger.Get());
  SetSourceSampleRange(source, Audio(c.samplesPerSec).Get(), c.audioLength);
  EXPECT_EQ(c.inFrame, source.inFrame);
  EXPECT_EQ(c.outFrame, source.outFrame);
  EXPECT_EQ(c.inSample, source.audioInSample);
  EXPECT_EQ(c.outSample, source.audioOutSample);
  EXPECT_EQ(c.badRange, logger->Contains(Level::Warn, L"source video bad range : Müller 山田.mp4"));
}

INSTANTIATE_TEST_SUITE_P(Sections, SourceRanges, testing::ValuesIn(kRangeCases), [](const auto& param) {
  std::string name = param.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

TEST(SourceRanges, AudioOnlySourceKeepsItsOwnEndAndGetsItsTicks) {
  _SOURCE_INFO source;
  SetSourceSampleRange(source, Audio(44100).Get(), 441000);
  EXPECT_EQ(0, source.audioInSample);
  EXPECT_EQ(441000, source.audioOutSample);
  EXPECT_EQ(0, source.in);
  EXPECT_EQ(10 * kSecond, source.out);
}

TEST(SourceRanges, OverlaysGetTheirOwnClampedFrames) {
  auto logger = RecordingTeskLogger::Create();
  _SOURCE_INFO source;
  source.path = L"/clips/a.mp4";
  auto whole = std::make_shared<_COMPOSITE_INFO>();
  whole->path = L"logo.png";
  auto late = std::make_shared<_COMPOSITE_INFO>();
  late->path = L"late.png";
  late->in = 2 * kSecond;
  late->out = 30 * kSecond;
  source.composites = {whole, late};
  SetSourceFrameRange(source, Video(25, 1, 2).Get(), 250, logger.Get());
  EXPECT_EQ(0, whole->inFrame);
  EXPECT_EQ(250, whole->outFrame);
  EXPECT_EQ(50, late->inFrame);
  EXPECT_EQ(250, late->outFrame);
  EXPECT_EQ(std::vector<std::wstring>{L"composition bad range : late.png"}, logger->Texts(Level::Warn));
}

TEST(SourceRanges, AddressesAreLoggedWithoutTheirCredentials) {
  auto logger = RecordingTeskLogger::Create();
  _SOURCE_INFO source;
  source.path = L"https://nurse:secret@media.example/clip.mp4?token=abc";
  source.out = 99 * kSecond;
  SetSourceFrameRange(source, Video(25, 1, 2).Get(), 250, logger.Get());
  const auto warnings = logger->Texts(Level::Warn);
  ASSERT_EQ(1u, warnings.size());
  EXPECT_NE(std::wstring::npos, warnings[0].find(L"media.example/clip.mp4"));
  EXPECT_EQ(std::wstring::npos, warnings[0].find(L"secret"));
  EXPECT_EQ(std::wstring::npos, warnings[0].find(L"nurse"));
  EXPECT_EQ(std::wstring::npos, warnings[0].find(L"token"));
}

TEST(SourceRanges, FrameAtTicksStaysWithinAnInt) {
  EXPECT_EQ(29, FrameAtTicks(kSecond, 30000, 1001));
  EXPECT_EQ(0, FrameAtTicks(-kSecond, 25, 1));
  EXPECT_EQ(2147483647, FrameAtTicks(INT64{1} << 50, 60000, 1001));
  EXPECT_EQ(0, FrameAtTicks(kSecond, 0, 1));
}

}  // namespace

TEST(SourceRanges, TheOutputLengthIsTheSectionsTogetherAtTheSpeed) {
  const struct {
    const char* name;
    std::vector<std::pair<INT64, INT64>> sections;  // IN and OUT as placed
    INT speed;
    INT64 length;
  } cases[] = {
      {"one section", {{kSecond, 3 * kSecond}}, 100, 2 * kSecond},
      {"two sections", {{0, kSecond}, {5 * kSecond, 7 * kSecond + kSecond / 2}}, 100, 7 * kSecond / 2},
      {"half speed shows each second twice as long", {{0, 3 * kSecond}}, 50, 6 * kSecond},
      {"double speed", {{0, 3 * kSecond}}, 200, 3 * kSecond / 2},
      {"a third of the speed", {{0, 1}}, 33, 3},
      {"a section without a known end", {{0, kSecond}, {0, -1}}, 100, 0},
      {"a section without a known start", {{-1, kSecond}}, 100, 0},
      {"no speed", {{0, kSecond}}, 0, 0},
  };
  for (const auto& c : cases) {
    EncodeSourceList sources;
    for (const auto& [in, out] : c.sections) {
      auto source = std::make_shared<_SOURCE_INFO>();
      source->in = in;
      source->out = out;
      sources.push_back(source);
    }
    EXPECT_EQ(c.length, SourcesOutputLength(sources, c.speed)) << c.name;
  }
}
