/*
 * Builds encoder presets in memory and checks the text lines that describe them to the user, among
 * them the estimated size of the finished file. MakePreset turns a few numbers into a preset
 * object, the fixture supplies a timeline of known length and a selection on it, and
 * FillPresetDetails combines the two into the lines compared. The texts depend on a language
 * setting that the fixture fixes before a test and resets after it.
 */
#include <gtest/gtest.h>

#include "JovExEncode/presetdetails/PresetDetails.h"
#include "JovExEncode/presetobject/CEncoderSetting.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "RovaFileReader.h"
#include "TeskEncodeParam.h"
#include "TestTimeline.h"

namespace {

using Lines = std::vector<std::wstring>;

struct VideoPart {
  INT code;
  INT bitrate;
  INT device;
  INT width, height;
};
struct AudioPart {
  INT code;
  INT bitrate;
};

// An absent video or audio part leaves its code, record and format untouched in the fields, which
// is how a test gets an audio-only or video-only preset.
platform::ComPtr<ITeskDBEncoderSetting> MakePreset(std::optional<VideoPart> video, std::optional<AudioPart> audio,
                                                   INT container = RovaContainer_Mp4) {
  CEncoderSetting::Fields fields;
  fields.path = L"/presets/test.xml";
  if (video) {
    fields.videoCode = video->code;
    // H.264 has a record type of its own, while the other video codes share the general one. The
    // record must match the code, since a reader has only the code to tell which type lies behind
    // it.
    if (video->code == RovaVideo_H264) {
      TeskAvcEncodeParam record;
      record.Bitrate = video->bitrate;
      record.EncodeDevice = video->device;
      fields.video = PresetRecord::CopyOf(record);
    } else {
      TeskVideoEncodeParam record;
      record.Bitrate = video->bitrate;
      record.EncodeDevice = video->device;
      fields.video = PresetRecord::CopyOf(record);
    }
    _TeskEncodeVideoFormatInfo format;
    format.width = video->width;
    format.height = video->height;
    fields.videoFormat = format;
  }
  if (audio) {
    fields.audioCode = audio->code;
    TeskAacEncodeParam record;
    record.Bitrate = audio->bitrate;
    fields.audio = PresetRecord::CopyOf(record);
    fields.audioFormat = _TeskEncodeAudioFormatInfo{};
  }
  fields.containerCode = container;
  // The same container record goes in for each container code, so the expected texts depend on the
  // code and not on this record.
  fields.container = PresetRecord::CopyOf(TeskMptsContainerParam{});
  fields.fileExt = L"mp4";
  platform::ComPtr<ITeskDBEncoderSetting> preset;
  EXPECT_EQ(CEncoderSetting::CreateInstance(std::move(fields), preset.ReleaseAndGetAddressOf()), S_OK);
  return preset;
}

class PresetDetailsTest : public testing::Test {
 protected:
  // The expected lines are English texts, so the language is fixed here rather than taken from the
  // machine.
  void SetUp() override { SetExEncodeLanguage(false); }
  void TearDown() override { ResetExEncodeLanguage(); }

  // 60 s at 30 fps on the one checked channel.
  platform::ComPtr<FakeTimeLinePlayer> player_ = MakeTimeline({{{0, 1800, ScriptedFileReader::Create(L"/a.mp4")}}});
  // Declared after player_ because members are initialised in declaration order and this one takes
  // its pointer. The range -1 to -1 selects the whole channel.
  ExportSelection selection_{player_.Get(), {0}, {{{-1, -1}}}};
};

// The first size is (8000000 + 192000) / 8 = 1024000 bytes a second, times 60 s and the MP4 factor
// 1.05, which is 64512000 bytes or 61.5MB. A bitrate of 0 shows as Auto for MPEG, but PCM gets no
// bitrate line and no size. A width of 0 means the source's size, and device 3 gives no encoder
// line.
TEST_F(PresetDetailsTest, EachBlockDescribesWhatThePresetMakesAndTheEstimate) {
  const struct {
    std::optional<VideoPart> video;
    std::optional<AudioPart> audio;
    INT container;
    Lines lines;
  } cases[] = {
      {VideoPart{RovaVideo_H264, 8000000, 1, 1920, 1080},
       AudioPart{RovaAudio_Aac, 192000},
       RovaContainer_Mp4,
       {L"[Video]", L"Video format : H.264", L"Bitrate : 8 Mbps", L"Encoder : Intel Quick Sync Video",
        L"Frame size : 1920 x 1080", L"\n", L"[Audio]", L"Audio format : AAC", L"Bitrate : 192 kbps", L"\n", L"[File]",
        L"File format : MP4", L"Estimated file size : 61.5MB", L"\n"}},
      {VideoPart{RovaVideo_Hevc, 2500000, 2, 0, 720},
       std::nullopt,
       RovaContainer_Mp4,
       {L"[Video]", L"Video format : HEVC", L"Bitrate : 2.5 Mbps", L"Encoder : NVIDIA NVENC",
        L"Frame size : Same as original", L"\n", L"[File]", L"File format : MP4", L"Estimated file size : 18.8MB",
        L"\n"}},
      {VideoPart{RovaVideo_H264, 8000000, 0, 1280, 720},
       AudioPart{RovaAudio_Pcm, 0},
       RovaContainer_Mp4,
       {L"[Video]", L"Video format : H.264", L"Bitrate : 8 Mbps", L"Encoder : Software", L"Frame size : 1280 x 720",
        L"\n", L"[Audio]", L"Audio format : PCM", L"\n", L"[File]", L"File format : MP4", L"Estimated file size",
        L"\n"}},
      {VideoPart{RovaVideo_Mpeg, 0, 3, 720, 480},
       std::nullopt,
       RovaContainer_MpegTs,
       {L"[Video]", L"Video format : MPEG Video", L"Bitrate : Auto", L"Frame size : 720 x 480", L"\n", L"[File]",
        L"File format : MPEG TS", L"Estimated file size : 0B", L"\n"}},
      {VideoPart{0x10000fff, 1000000, 3, 720, 480},
       std::nullopt,
       0x40000fff,
       {L"[Video]", L"Video format : Unknown", L"Frame size : 720 x 480", L"\n", L"[File]", L"File format : Unknown",
        L"Estimated file size", L"\n"}},
  };
  for (const auto& c : cases) {
    auto preset = MakePreset(c.video, c.audio, c.container);
    const PresetDetails details = FillPresetDetails(*preset, selection_, 0);
    // The second line names the video format, which tells the failing case apart in the output.
    EXPECT_EQ(details.lines, c.lines) << (c.lines.size() > 1 ? c.lines[1] : L"");
    EXPECT_TRUE(details.videoShown);
  }
}

TEST_F(PresetDetailsTest, AnAudioOnlyPresetShowsNoVideoAndAutoBitratesAreEstimatedFromTheSources) {
  auto preset = MakePreset(std::nullopt, AudioPart{RovaAudio_Aac, 0});
  const PresetDetails details = FillPresetDetails(*preset, selection_, 0);
  EXPECT_FALSE(details.videoShown);
  EXPECT_EQ(details.lines, (Lines{L"[Audio]", L"Audio format : AAC", L"Bitrate : Auto", L"\n", L"[File]",
                                  L"File format : MP4", L"Estimated file size : 0B", L"\n"}))
      << "the scripted reader's file does not exist, so it adds nothing";

  // An empty value leaves the label alone, without the separator. The size line relies on this
  // when there is no estimate.
  Lines lines;
  AddDetailLine(lines, L"Label", L"");
  AddDetailLine(lines, L"Label", L"value");
  EXPECT_EQ(lines, (Lines{L"Label", L"Label : value"}));
}

}  // namespace
