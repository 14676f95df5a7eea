/*
 * Presets are built in memory and passed through the steps that decide what the export page
 * offers: ordering by the stored rows, filtering by sources and masks, fitting the encode device
 * to the hardware, and picking the entry to select. Each step is tested on its own with tables of
 * inputs and expected results. Results are compared by preset name or by the device in the video
 * record, so the names within a list serve as identities.
 */
#include <gtest/gtest.h>

#include "JovExEncode/exportpage/PresetOffer.h"
#include "JovExEncode/presetobject/CEncoderSetting.h"
#include "RovaFileReader.h"
#include "TeskEncodeParam.h"
#include "TestTimeline.h"

namespace {

// The video code decides which record the preset carries: the AVC one for H.264, the general one
// for another non-zero code, and none for 0, which is how presets that do not encode video are
// made.
platform::ComPtr<ITeskDBEncoderSetting> Preset(const wchar_t* name, const wchar_t* file, INT table = 0,
                                               INT videoCode = RovaVideo_H264, INT device = 0) {
  CEncoderSetting::Fields fields;
  fields.table = table;
  fields.name = name;
  fields.path = std::wstring(L"/presets/") + file;
  fields.videoCode = videoCode;
  if (videoCode == RovaVideo_H264) {
    TeskAvcEncodeParam record;
    record.EncodeDevice = device;
    fields.video = PresetRecord::CopyOf(record);
  } else if (videoCode != 0) {
    TeskVideoEncodeParam record;
    record.EncodeDevice = device;
    fields.video = PresetRecord::CopyOf(record);
  }
  platform::ComPtr<ITeskDBEncoderSetting> preset;
  EXPECT_EQ(CEncoderSetting::CreateInstance(std::move(fields), preset.ReleaseAndGetAddressOf()), S_OK);
  return preset;
}

// Keeps the order of the list, as the tests compare order as well as content.
std::vector<std::wstring> Names(const PresetList& presets) {
  std::vector<std::wstring> names;
  for (const auto& preset : presets) {
    LPCWSTR name = nullptr;
    EXPECT_EQ(preset->GetName(&name), S_OK);
    names.push_back(name);
  }
  return names;
}

// The record comes back as an untyped pointer, so the cast has to follow the same split by video
// code as Preset. Call it only for a preset that has a video record.
INT DeviceOf(ITeskDBEncoderSetting& preset) {
  INT code = 0;
  void* record = nullptr;
  EXPECT_EQ(preset.GetVideoEncodeParam(&code, &record), S_OK);
  if (static_cast<UINT>(code) == RovaVideo_H264) return static_cast<TeskAvcEncodeParam*>(record)->EncodeDevice;
  return static_cast<TeskVideoEncodeParam*>(record)->EncodeDevice;
}

TEST(PresetOffer, TheListsRowsComeFirstHiddenOnesAreLeftOutAndNewOnesComeLast) {
  const PresetList enumerated = {Preset(L"A", L"a.xml"), Preset(L"B", L"b.xml"), Preset(L"C", L"c.xml"),
                                 Preset(L"D", L"d.xml"), Preset(L"E", L"e.xml")};
  // Rows are matched by file, ignoring case: C.XML finds c.xml, and "D again" is a second row for
  // d.xml that adds nothing. The row "gone" has no preset and is dropped, and A is hidden by its
  // 0. That leaves C and D from the rows, then B and E, which have no row, in their enumerated
  // order.
  const std::vector<ExPresetRow> rows = {
      {L"C", L"C.XML", 1}, {L"gone", L"gone.xml", 1}, {L"A", L"a.xml", 0},
      {L"D", L"d.xml", 1}, {L"D again", L"d.xml", 1},
  };
  EXPECT_EQ(Names(OrderPresets(enumerated, rows)), (std::vector<std::wstring>{L"C", L"D", L"B", L"E"}));
  EXPECT_EQ(Names(OrderPresets(enumerated, {})), (std::vector<std::wstring>{L"A", L"B", L"C", L"D", L"E"}));
}

TEST(PresetOffer, RemuxPresetsOnlyForTransportStreamsAndTheSmartRendererOnlyWithItsProgram) {
  auto ts = ScriptedFileReader::Create(L"/a.ts");
  ts->format.container = RovaContainer_MpegTs;
  auto ts2 = ScriptedFileReader::Create(L"/b.m2ts");
  ts2->format.container = RovaContainer_MpegTs;
  auto mp4 = ScriptedFileReader::Create(L"/c.mp4");
  EXPECT_TRUE(AllFilesAreTransportStreams(*MakeTimeline({{{0, 10, ts}}, {{0, 10, ts2}}})));
  // One MP4 among the files of one track is enough for a no.
  EXPECT_FALSE(AllFilesAreTransportStreams(*MakeTimeline({{{0, 10, ts}}, {{0, 10, ts2}, {10, 20, mp4}}})));
  // A timeline without files is a no as well, so remux presets are not offered for it.
  EXPECT_FALSE(AllFilesAreTransportStreams(*MakeTimeline({})));

  // The table number tells the kinds apart: 9 and 10 are the remux presets, kSmartRendererTable
  // the smart renderer's, and 0 an encoding preset. The first two kinds need all sources to be
  // transport streams, the third needs smartRendererKnown.
  const PresetList ordered = {Preset(L"Encode", L"1.xml"), Preset(L"MP4 remux", L"2.xml", 9, 0),
                              Preset(L"TS remux", L"3.xml", 10, 0), Preset(L"Smart", L"4.xml", kSmartRendererTable, 0)};
  const struct {
    bool allTs, smartRenderer;
    std::vector<std::wstring> names;
  } cases[] = {
      {false, false, {L"Encode"}},
      {true, false, {L"Encode", L"MP4 remux", L"TS remux"}},
      {false, true, {L"Encode", L"Smart"}},
  };
  for (const auto& c : cases) {
    OfferRules rules;
    rules.allTransportStreams = c.allTs;
    rules.smartRendererKnown = c.smartRenderer;
    EXPECT_EQ(Names(OfferedPresets(ordered, rules)), c.names) << c.allTs << c.smartRenderer;
  }
}

// Copying and the smart renderer pass the pictures on unpainted.
TEST(PresetOffer, WhileMasksAreSetOnlyPresetsThatEncodeAreOfferedAndTheWithholdingIsTold) {
  const PresetList ordered = {Preset(L"MP4 remux", L"2.xml", 9, 0), Preset(L"Encode", L"1.xml"),
                              Preset(L"TS remux", L"3.xml", 10, 0), Preset(L"Smart", L"4.xml", kSmartRendererTable, 0)};
  // Withheld is true only when the masks took away a preset that the other rules would have
  // offered. In the fourth row neither rule lets a copying preset through, so nothing was lost to
  // the masks and it stays false. The last row shows that filtering keeps the given order.
  const struct {
    bool allTs, smartRenderer, masks;
    std::vector<std::wstring> names;
    bool withheld;
  } cases[] = {
      {true, true, true, {L"Encode"}, true},
      {false, true, true, {L"Encode"}, true},
      {true, false, true, {L"Encode"}, true},
      {false, false, true, {L"Encode"}, false},
      {true, true, false, {L"MP4 remux", L"Encode", L"TS remux", L"Smart"}, false},
  };
  for (const auto& c : cases) {
    OfferRules rules;
    rules.allTransportStreams = c.allTs;
    rules.smartRendererKnown = c.smartRenderer;
    rules.masksSet = c.masks;
    // Starts as the opposite of the expected value, so a call that leaves it untouched fails the
    // check.
    bool withheld = !c.withheld;
    EXPECT_EQ(Names(OfferedPresets(ordered, rules, &withheld)), c.names) << c.allTs << c.smartRenderer << c.masks;
    EXPECT_EQ(withheld, c.withheld) << c.allTs << c.smartRenderer << c.masks;
  }
}

TEST(PresetOffer, EachPresetGetsADeviceThisMachineHasAndHevcWithoutHardwareIsNotOffered) {
  HardwareEncoders none;
  HardwareEncoders nvencOnly;
  nvencOnly.nvencH264 = nvencOnly.nvencHevc = true;
  HardwareEncoders quickSync;
  quickSync.qsvH264 = quickSync.qsvHevc = true;
  HardwareEncoders all{true, true, true, true, true, true};
  // For HEVC a setting of 0 takes the first device there is, 1 with all and 2 with NVENC alone,
  // while a set device that is missing withdraws the preset: 1 with NVENC alone gives none. H.264
  // is always offered, as a missing device falls back to 0, and a setting of 0 stays 0 even with
  // all encoders present. MPEG follows the H.264 setting for Quick Sync, but 2 gives it 0 although
  // NVENC is there.
  const struct {
    INT video;
    INT h264Encoder, hevcEncoder;
    HardwareEncoders hardware;
    std::optional<INT> device;  // none: not offered
  } cases[] = {
      {RovaVideo_Hevc, 0, 0, nvencOnly, 2},
      {RovaVideo_Hevc, 0, 0, none, std::nullopt},
      {RovaVideo_Hevc, 0, 0, all, 1},
      {RovaVideo_Hevc, 0, 3, all, 3},
      {RovaVideo_Hevc, 0, 1, nvencOnly, std::nullopt},
      {RovaVideo_H264, 1, 0, nvencOnly, 0},
      {RovaVideo_H264, 2, 0, nvencOnly, 2},
      {RovaVideo_H264, 3, 0, quickSync, 0},
      {RovaVideo_H264, 0, 0, all, 0},
      {RovaVideo_Mpeg, 1, 0, quickSync, 1},
      {RovaVideo_Mpeg, 2, 0, nvencOnly, 0},
  };
  for (const auto& c : cases) {
    auto preset = Preset(L"P", L"p.xml", 0, c.video, 0);
    const auto offered = ApplyHardwareEncoder(*preset, c.h264Encoder, c.hevcEncoder, c.hardware);
    // An assertion, as the device below can be read only when both sides agree that the preset is
    // offered.
    ASSERT_EQ(static_cast<bool>(offered), c.device.has_value()) << std::hex << c.video << " " << c.h264Encoder;
    if (offered) {
      EXPECT_EQ(DeviceOf(*offered), *c.device) << std::hex << c.video << std::dec << " " << c.h264Encoder;
      EXPECT_EQ(DeviceOf(*preset), 0) << "the enumerated preset stays as it was";
    }
  }

  // The three flags stand for Quick Sync, NVENC and VCE in that order, and each one clears its
  // encoder for both H.264 and HEVC.
  const HardwareEncoders allowed = AllowedEncoders(all, true, false, true);
  EXPECT_TRUE(allowed.qsvH264 && allowed.qsvHevc && allowed.vceH264 && allowed.vceHevc);
  EXPECT_FALSE(allowed.nvencH264 || allowed.nvencHevc);
  const HardwareEncoders noQuickSync = AllowedEncoders(all, false, true, false);
  EXPECT_FALSE(noQuickSync.qsvH264 || noQuickSync.qsvHevc || noQuickSync.vceH264 || noQuickSync.vceHevc);

  // Without a video record there is no device to set, so the very same object comes back, even
  // with encoders chosen that the machine lacks.
  auto audioOnly = Preset(L"Audio", L"a.xml", 0, 0);
  EXPECT_EQ(ApplyHardwareEncoder(*audioOnly, 2, 2, none).Get(), audioOnly.Get()) << "kept unchanged";
}

TEST(PresetOffer, TheLastPresetNamedLikeTheOneUsedLastIsSelected) {
  // Names are compared without regard to case, so "HD" matches entries 0 and 2 and the later one
  // wins. An unknown name selects entry 0. An empty list also gives 0, which is then no valid
  // index, so the caller has to look at the size itself.
  const PresetList offered = {Preset(L"HD", L"1.xml"), Preset(L"Small", L"2.xml"), Preset(L"hd", L"3.xml"),
                              Preset(L"Other", L"4.xml")};
  EXPECT_EQ(PresetToSelect(offered, L"HD"), 2u);
  EXPECT_EQ(PresetToSelect(offered, L"Small"), 1u);
  EXPECT_EQ(PresetToSelect(offered, L"gone"), 0u);
  EXPECT_EQ(PresetToSelect({}, L"HD"), 0u);
}

}  // namespace
