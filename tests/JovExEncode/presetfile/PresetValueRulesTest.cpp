/*
 * Pins down how text in a preset file turns into numbers, pairs and names, and what stays when the
 * text is unusable. The table tests build a document for each row, load it through the fixture and
 * read the result back through the preset's COM interfaces. Common elements are tried on a remux
 * preset, which needs just a container, while stream settings use an MP4 preset with AVC and AAC.
 * The name tests also look at the logged lines and at a file whose own name is not ASCII.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JovExEncode/presetobject/ITeskJovEncoderSetting.h"
#include "PresetFileFixture.h"
#include "platform/text/Path.h"

namespace {

using namespace preset_fixture;
using Level = RecordingTeskLogger::Level;

// A remux preset: nothing but the container is needed, so the common
// elements stand alone.
Loaded LoadCommon(const std::string& common) { return LoadText(Document(common + Stream("container", kMp4Remux))); }

// The speed rate is reached through an interface of its own, so the preset must answer
// QueryInterface for it first. Were that refused, face would stay null and the next call would
// crash rather than report.
INT SpeedRate(ITeskDBEncoderSetting& preset) {
  platform::ComPtr<ITeskDBEncoderSetting10> face;
  EXPECT_EQ(preset.QueryInterface(platform::IidOf<ITeskDBEncoderSetting10>(), face.ReleaseAndGetVoidAddress()), S_OK);
  INT percent = 0;
  EXPECT_EQ(face->GetPlaybackSpeedRate(&percent), S_OK);
  return percent;
}

INT Priority(ITeskDBEncoderSetting& preset) {
  INT priority = 0;
  EXPECT_EQ(preset.GetDisplayPriority(&priority), S_OK);
  return priority;
}

// An unusable value leaves what was there, which need not be the default: 50 followed by "x" stays
// 50, and 50 followed by 60 becomes 60. The limits 10 and 10000 are themselves accepted, 9 and
// 10001 are not. The priority has no such range: -3 is kept, 99999999999 is held at 2147483647,
// and leading white space, a plus sign and trailing letters still give 12.
TEST(PresetValueRulesTest, SpeedRateOutsideTenToTenThousandAndPriorityWithoutNumberKeepTheirDefaults) {
  const struct {
    const char* elements;
    INT speedRate;
    INT priority;
  } cases[] = {
      {"", 100, 5000},
      {"<speedRate>9</speedRate><displayPriority>-3</displayPriority>", 100, -3},
      {"<speedRate>10</speedRate><displayPriority></displayPriority>", 10, 5000},
      {"<speedRate>10000</speedRate><displayPriority>abc</displayPriority>", 10000, 5000},
      {"<speedRate>10001</speedRate>", 100, 5000},
      {"<speedRate>fast</speedRate>", 100, 5000},
      {"<SPEEDRATE>50</SPEEDRATE><DisplayPriority>7</DisplayPriority>", 50, 7},
      {"<speedRate>50</speedRate><speedRate>60</speedRate>", 60, 5000},
      {"<speedRate>50</speedRate><speedRate>x</speedRate>", 50, 5000},
      {"<speedRate>-200</speedRate><displayPriority>99999999999</displayPriority>", 100, 2147483647},
      {"<displayPriority> \t\n+12abc</displayPriority>", 100, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elements);
    const Loaded loaded = LoadCommon(c.elements);
    // ASSERT leaves the test here, since the next lines dereference the preset, which a failed
    // load need not supply.
    ASSERT_EQ(loaded.hr, S_OK);
    EXPECT_EQ(SpeedRate(*loaded.preset), c.speedRate);
    EXPECT_EQ(Priority(*loaded.preset), c.priority);
  }
}

// Kilobits become bits; no number gives 0; the last occurrence wins; names
// match in any letter case; unknown elements change nothing.
TEST(PresetValueRulesTest, SettingsFollowTheNumberKilobitLastWinsAndLetterCaseRules) {
  // Unlike the speed rate, a later occurrence without a number resets the field: 8000 followed by
  // an empty bitrate gives 0, and profile 3 followed by "x" gives 0. 2147483 kilobits become
  // 2147483000, the largest whole-kilobit value an INT holds, and " 7kbps" reads as 7 and becomes
  // 7000. A profile nested in an unknown element is not picked up, so -2 stays.
  const struct {
    const char* settings;
    INT bitrate;
    INT maxBitrate;
    INT profile;
  } cases[] = {
      {"", 0, 0, 0},
      {"<bitrate>8000</bitrate>", 8000000, 0, 0},
      {"<bitrate>8000</bitrate><bitrate/>", 0, 0, 0},
      {"<bitrate>abc</bitrate>", 0, 0, 0},
      {"<maxbitrate>1</maxbitrate><maxbitrate>2</maxbitrate>", 0, 2000, 0},
      {"<BitRate>2147483</BitRate><MAXBITRATE> 7kbps</MAXBITRATE>", 2147483000, 7000, 0},
      {"<profile>3</profile><profile>x</profile>", 0, 0, 3},
      {"<profile>-2</profile><profiles>9</profiles><unknown><profile>5</profile></unknown>", 0, 0, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    const Loaded loaded = LoadText(Document(Streams(kMp4, kAvc, kAac, {}, c.settings)));
    ASSERT_EQ(loaded.hr, S_OK);
    INT code = 0;
    void* record = nullptr;
    ASSERT_EQ(loaded.preset->GetVideoEncodeParam(&code, &record), S_OK);
    // The record comes back untyped. The cast holds because the document names the AVC format;
    // with another video identifier the fields would be read from the wrong structure.
    const auto* avc = static_cast<const TeskAvcEncodeParam*>(record);
    EXPECT_EQ(avc->Bitrate, c.bitrate);
    EXPECT_EQ(avc->MaxBitrate, c.maxBitrate);
    EXPECT_EQ(avc->Profile, c.profile);
  }
}

// A pair changes both fields or neither.
TEST(PresetValueRulesTest, APairWithoutBothNumbersChangesNeitherField) {
  // The value -1 in both fields means nothing was set. A width of -1 is refused here and takes the
  // valid height 720 down with it. An incomplete second framesize leaves the earlier 1280 by 720
  // alone, and the mixed-case spelling in the last row is not accepted, although single settings
  // match in any letter case.
  const struct {
    const char* settings;
    INT width;
    INT height;
  } cases[] = {
      {"<framesize><width>1280</width></framesize>", -1, -1},
      {"<framesize><width>1280</width><height>x</height></framesize>", -1, -1},
      {"<framesize><width>-1</width><height>720</height></framesize>", -1, -1},
      {"<framesize><width>1280</width><height>720</height></framesize><framesize><width>640</width></framesize>", 1280,
       720},
      {"<FrameSize><WIDTH>1280</WIDTH><height>720</height></FrameSize>", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    const Loaded loaded = LoadText(Document(Streams(kMp4, kAvc, kAac, {}, c.settings)));
    ASSERT_EQ(loaded.hr, S_OK);
    _TeskEncodeVideoFormatInfo* format = nullptr;
    ASSERT_EQ(loaded.preset->GetVideoFormat(&format), S_OK);
    EXPECT_EQ(format->width, c.width);
    EXPECT_EQ(format->height, c.height);
  }
}

// "As the source" (-1) is no fault in the audio format.
TEST(PresetValueRulesTest, TheAudioFormatAcceptsTheSourceValue) {
  // Contrast with the frame size, where -1 voids the pair: here it is stored as given, and the 24
  // beside it is read as usual.
  const Loaded loaded = LoadText(Document(Streams(kMp4, kAvc, kAac, {}, {},
                                                  "<audioChannel>-1</audioChannel><samplesPerSec>-1</samplesPerSec>"
                                                  "<bitsPerSample>24</bitsPerSample>")));
  ASSERT_EQ(loaded.hr, S_OK);
  _TeskEncodeAudioFormatInfo* format = nullptr;
  ASSERT_EQ(loaded.preset->GetAudioFormat(&format), S_OK);
  EXPECT_EQ(format->audio_channels, -1);
  EXPECT_EQ(format->audio_samples_per_sec, -1);
  EXPECT_EQ(format->audio_bits_per_sample, 24);
}

TEST(PresetValueRulesTest, NamesAndFileNamesOutsideAsciiRoundTrip) {
  const PresetFolder folder;
  // The preset is loaded from a path here, not through LoadText, because the file's own name has
  // to pass through the file system and come back.
  const std::wstring path = folder.Write(
      "山田 Müller.xml", Document("<presetName>Müller 山田 プリセット</presetName>" + Stream("container", kMp4Remux)));
  const Loaded loaded = Load(path);
  ASSERT_EQ(loaded.hr, S_OK);
  LPCWSTR name = nullptr;
  ASSERT_EQ(loaded.preset->GetName(&name), S_OK);
  EXPECT_STREQ(name, L"Müller 山田 プリセット");
  platform::ComPtr<ITeskJovEncoderSetting> jov;
  ASSERT_EQ(loaded.preset->QueryInterface(platform::IidOf<ITeskJovEncoderSetting>(), jov.ReleaseAndGetVoidAddress()),
            S_OK);
  // Just the last part of the path is reported, without the folder it was loaded from.
  EXPECT_STREQ(jov->GetFileName(), L"山田 Müller.xml");
  const std::vector<RecordingTeskLogger::Line> nameLines = {
      {Level::Info, L"PresetName : Müller 山田 プリセット, Lang :  (0)"},
  };
  // The name line may stand anywhere in the log, but the line telling the choice must be the last
  // one.
  EXPECT_NE(std::find(loaded.lines.begin(), loaded.lines.end(), nameLines[0]), loaded.lines.end());
  EXPECT_EQ(loaded.lines.back(),
            (RecordingTeskLogger::Line{Level::Info, L"selected PresetName : Müller 山田 プリセット"}));
}

// A name element that is absent and one that is empty are different cases: the first gives the
// substitute name and one fault line, the second gives an empty name and no fault.
TEST(PresetValueRulesTest, APresetWithoutANameIsUntitledAndAnEmptyNameStaysEmpty) {
  Loaded loaded = LoadCommon("");
  ASSERT_EQ(loaded.hr, S_OK);
  LPCWSTR name = nullptr;
  ASSERT_EQ(loaded.preset->GetName(&name), S_OK);
  EXPECT_STREQ(name, L"Untitled Preset");
  EXPECT_EQ(loaded.Faults(), std::vector<std::wstring>{L"preset name not found"});

  // Assigning to loaded releases the first preset, so the name pointer obtained from it must not
  // be read again until GetName has refilled it.
  loaded = LoadCommon("<presetName/>");
  ASSERT_EQ(loaded.hr, S_OK);
  ASSERT_EQ(loaded.preset->GetName(&name), S_OK);
  EXPECT_STREQ(name, L"");
  EXPECT_TRUE(loaded.Faults().empty());
}

}  // namespace
