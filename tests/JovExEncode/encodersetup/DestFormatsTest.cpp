/*
 * Checks how the destination side of an encode is derived from the first source's formats and the
 * preset's optional output formats. Each test fills a FakePreset, calls SetDestVideoInfo,
 * SetDestAudioInfo or PrepareComposite directly, and reads the results from an EncodeDestination.
 * The video tests cover a source with video and one with sound alone, where the frame numbers of
 * the source are filled in too. No encoder is started here.
 */
#include <gtest/gtest.h>

#include "FakePreset.h"
#include "JovExEncode/encodersetup/CompositeSetup.h"
#include "JovExEncode/encodersetup/DestFormats.h"
#include "TeskEncEngine.h"
#include "TeskEncodeResult.h"
#include "support/RecordingTeskLogger.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

// Times are counted in ticks of 1/27000000 second, so a source from kSecond to 3 * kSecond covers
// seconds 1 to 3.
constexpr INT64 kSecond = 27000000;

// An interlaced source: field order 0, where 2 stands for progressive. EXPECT is used because an
// ASSERT cannot stand in a function that returns a value.
ComPtr<IRovaVideoInfo> Interlaced() {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(S_OK, CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr));
  EXPECT_EQ(S_OK, format->SetFourCC(VideoFourCC_NV12));
  format->SetSize(RovaMakePair(1920, 1080));
  EXPECT_EQ(S_OK, format->SetDisplayAspectRatio(RovaMakePair(16, 9)));
  format->SetFrameRate(RovaMakePair(30000, 1001));
  format->SetFieldOrder(0);
  return format;
}

// The aspect ratio is 4:3 and the conversion mode 2 in each format made here, so the source's 16:9
// can be told from the preset's ratio.
_TeskEncodeVideoFormatInfo OutputFormat(INT width, INT height, INT num, INT den, INT fieldOrder) {
  _TeskEncodeVideoFormatInfo format;
  format.width = width;
  format.height = height;
  format.dar_x = 4;
  format.dar_y = 3;
  format.dar_conversion = 2;
  format.field_order = fieldOrder;
  format.frame_rate_numerator = num;
  format.frame_rate_denominator = den;
  return format;
}

TEST(DestFormats, ARateAsTheSourceWithProgressiveOrderOnlyDeinterlaces) {
  auto preset = ComPtr(new FakePreset);
  // Minus one for size and rate leaves the source's values in force, so the field order is the one
  // thing left to change.
  preset->videoFormat = OutputFormat(-1, -1, -1, -1, 2);
  auto logger = RecordingTeskLogger::Create();
  EncodeSourceList sources;
  ComPtr<IRovaVideoInfo> first = Interlaced();
  EncodeDestination destination;
  ASSERT_EQ(S_OK, SetDestVideoInfo(preset.Get(), true, sources, first, destination, logger.Get(), nullptr));
  EXPECT_TRUE(destination.progressiveOnly);
  // The order goes from 0 to 2 while rate and width stay the source's, which is what
  // progressiveOnly reports.
  EXPECT_EQ(2, destination.video->GetFieldOrder());
  EXPECT_EQ(RovaMakePair(30000, 1001), destination.video->GetFrameRate());
  EXPECT_EQ(1920, destination.video->GetWidth());
  EXPECT_EQ(2, destination.resizeMode);
  EXPECT_TRUE(destination.frame);
  EXPECT_TRUE(destination.scaler);
  EXPECT_TRUE(logger->Contains(Level::Info, L"set dest video info, only change to progressive"));
  // The source's own format is left alone.
  EXPECT_EQ(0, first->GetFieldOrder());
}

TEST(DestFormats, TheOutputFormatSetsSizeAspectRateAndOrder) {
  auto preset = ComPtr(new FakePreset);
  preset->videoFormat = OutputFormat(640, 480, 25, 1, 1);
  EncodeSourceList sources;
  ComPtr<IRovaVideoInfo> first = Interlaced();
  EncodeDestination destination;
  ASSERT_EQ(S_OK, SetDestVideoInfo(preset.Get(), true, sources, first, destination, nullptr, nullptr));
  EXPECT_FALSE(destination.progressiveOnly);
  // Each value differs from the source's 1920x1080, 16:9, 30000/1001 and order 0, so a value
  // carried over from the source would show.
  EXPECT_EQ(RovaMakePair(640, 480), destination.video->GetSize());
  EXPECT_EQ(RovaMakePair(4, 3), destination.video->GetDisplayAspectRatio());
  EXPECT_EQ(RovaMakePair(25, 1), destination.video->GetFrameRate());
  EXPECT_EQ(1, destination.video->GetFieldOrder());
}

TEST(DestFormats, AudioOnlySourcesGetVideoFromACompleteOutputFormatOnly) {
  struct Case {
    _TeskEncodeVideoFormatInfo format;
    bool anyAudio;
    bool made;
  };
  // The first row is complete and has sound. Each other row breaks one condition: no audio, no
  // width, no rate numerator, or a field order of 3.
  const Case cases[] = {
      {OutputFormat(320, 240, 25, 1, 2), true, true},  {OutputFormat(320, 240, 25, 1, 2), false, false},
      {OutputFormat(-1, 240, 25, 1, 2), true, false},  {OutputFormat(320, 240, -1, 1, 2), true, false},
      {OutputFormat(320, 240, 25, 1, 3), true, false},
  };
  for (const Case& c : cases) {
    // Preset, source and destination are made anew for each row, so frame numbers written by one
    // row cannot hide a failure in the next.
    auto preset = ComPtr(new FakePreset);
    preset->videoFormat = c.format;
    auto source = std::make_shared<_SOURCE_INFO>();
    source->in = kSecond;
    source->out = 3 * kSecond;
    EncodeSourceList sources{source};
    // Left null: there is no source video to take a format from.
    ComPtr<IRovaVideoInfo> first;
    EncodeDestination destination;
    const HRESULT hr = SetDestVideoInfo(preset.Get(), c.anyAudio, sources, first, destination, nullptr, nullptr);
    EXPECT_EQ(c.made ? S_OK : E_FAIL, hr) << c.format.width << " " << c.format.frame_rate_numerator;
    if (!c.made) {
      // A refused format leaves the inputs as they were: no video format is made up and the source
      // gets no frame numbers.
      EXPECT_FALSE(first);
      EXPECT_EQ(-1, source->inFrame);
      continue;
    }
    EXPECT_EQ(UINT{VideoFourCC_YUY2}, destination.video->GetFourCC());
    // At 25 frames a second the in point of 1 second becomes frame 25 and the out point of 3
    // seconds frame 75.
    EXPECT_EQ(25, source->inFrame);
    EXPECT_EQ(75, source->outFrame);
  }
}

TEST(DestFormats, AudioTakesThePresetsValuesOrTheDefaultsAndFiftyMillisecondBuffers) {
  ComPtr<IRovaAudioInfo> first;
  ASSERT_EQ(S_OK, CreateRovaAudioInfo(first.ReleaseAndGetAddressOf(), nullptr));
  // Six channels, 24 bits and 44100 Hz all differ from the expected 2, 16 and 48000, which shows
  // that the source's values are not taken over when the preset has no audio format.
  first->SetChannels(6);
  first->SetBitsPerSample(24);
  first->SetSamplesPerSec(44100);
  auto preset = ComPtr(new FakePreset);
  EncodeDestination destination;
  ASSERT_EQ(S_OK, SetDestAudioInfo(preset.Get(), first.Get(), destination, nullptr, nullptr));
  EXPECT_EQ(2, destination.audio->GetChannels());
  EXPECT_EQ(16, destination.audio->GetBitsPerSample());
  EXPECT_EQ(48000, destination.audio->GetSamplesPerSec());
  // 48000 samples of 2 channels and 2 bytes are 192000 bytes a second, and 50 milliseconds of that
  // are 9600.
  EXPECT_EQ(9600, destination.audioBuffers[0]->GetLength());
  EXPECT_EQ(9600, destination.audioBuffers[1]->GetLength());

  _TeskEncodeAudioFormatInfo format;
  format.audio_channels = 1;
  format.audio_samples_per_sec = 32000;
  preset->audioFormat = format;
  // The same destination is set up again, so the buffers of the first call must give way to ones
  // of the new size.
  ASSERT_EQ(S_OK, SetDestAudioInfo(preset.Get(), first.Get(), destination, nullptr, nullptr));
  EXPECT_EQ(1, destination.audio->GetChannels());
  EXPECT_EQ(32000, destination.audio->GetSamplesPerSec());
  // 32000 samples of 1 channel and 2 bytes are 64000 bytes a second, so 50 milliseconds take 3200.
  EXPECT_EQ(3200, destination.audioBuffers[0]->GetLength());
}

TEST(DestFormats, AnAudioOnlyCompositeWithoutAudioNeverReachesTheEngine) {
  const platform::ServerClient engine(L"TeskEncEngine.dll", CLSID_TeskEncoderEngine);  // never loaded
  for (const EncodeComposite composite : {EncodeComposite::AacM4a, EncodeComposite::PcmWave}) {
    auto logger = RecordingTeskLogger::Create();
    // Its audio format is null, which has to be noticed before the engine is asked for an
    // operator.
    EncodeDestination destination;
    EXPECT_EQ(TESK_E_INVALID_PARAMETER,
              PrepareComposite(composite, engine, {}, L"/tmp/out.m4a", 1, destination, logger.Get()));
    EXPECT_TRUE(logger->Contains(Level::Error, L"pEncoder->SetAudioEncodeParam() error"));
    EXPECT_FALSE(destination.encodeOperator);
  }
}

}  // namespace
