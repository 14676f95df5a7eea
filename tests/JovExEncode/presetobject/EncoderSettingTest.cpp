/*
 * Checks the COM object that holds a finished preset, without reading a file. A test fills
 * CEncoderSetting::Fields, Create turns them into an object, and the getters are then asked
 * through the interfaces a host would query. Two shapes carry most of the cases: an MXF preset
 * whose audio has a code and format but no record, and a bare remux preset with little more than a
 * table and a path. Out parameters are often preset to a value the getter must replace, so a
 * getter that writes nothing is noticed.
 */
#include <gtest/gtest.h>

#include "JovExEncode/presetobject/CEncoderSetting.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

// The preset-only records keep the size of the engine's records, whose
// reserved tails fill them to one size.
static_assert(sizeof(ProResPresetParam) == sizeof(TeskAvcEncodeParam));
static_assert(sizeof(HlsPresetContainerParam) == sizeof(TeskWmvContainerParam));
using platform::IidOf;

// CreateInstance hands over one reference and the ComPtr constructor takes another. The Release
// drops the first, leaving the returned pointer as sole owner; without it each preset would leak.
ComPtr<ITeskDBEncoderSetting> Create(CEncoderSetting::Fields fields) {
  ITeskDBEncoderSetting* preset = nullptr;
  EXPECT_EQ(CEncoderSetting::CreateInstance(std::move(fields), &preset), S_OK);
  ComPtr<ITeskDBEncoderSetting> held(preset);
  preset->Release();
  return held;
}

// A PCM preset in MXF: no audio record, but an audio format and level.
CEncoderSetting::Fields MxfFields() {
  // The values are distinct and mostly not defaults, so a getter that returns the wrong field
  // shows up. The path has a dot in a folder name and non-ASCII letters in the file name, to try
  // the extraction of the file name. fields.audio is left unset on purpose, as the tests below
  // rely on its absence.
  CEncoderSetting::Fields fields;
  fields.table = TeskEncoderTable_MxfMov;
  fields.path = L"/data/EncodePreset/Sub.dir/山田 MXF.xml";
  fields.name = L"Müller MXF";
  fields.displayPriority = -5;
  fields.speedRate = 200;
  fields.videoCode = 0x10000001;
  fields.video = PresetRecord::CopyOf(TeskM2vEncodeParam{});
  fields.videoFormat = _TeskEncodeVideoFormatInfo{};
  fields.audioCode = 0x20000004;
  fields.audioFormat = _TeskEncodeAudioFormatInfo{2, 48000, 24};
  fields.audioLevel = -20;
  fields.containerCode = 0x40000006;
  fields.container = PresetRecord::CopyOf(TeskWmvContainerParam{});
  fields.fileExt = L".mxf";
  return fields;
}

// The second list matters as much as the first: a caller that probes for an interface must be told
// E_NOINTERFACE for those the preset does not implement, instead of getting a pointer it cannot
// use.
TEST(EncoderSettingTest, AnswersTheSharedFacesThePlaybackSpeedAndTheFileNameOnly) {
  const auto preset = Create(MxfFields());
  void* face = nullptr;
  for (const IID& iid : {IidOf<IUnknown>(), IidOf<ITeskDBEncoderSetting>(), IidOf<ITeskDBEncoderSetting2>(),
                         IidOf<ITeskDBEncoderSetting10>(), IidOf<ITeskJovEncoderSetting>()}) {
    ASSERT_EQ(preset->QueryInterface(iid, &face), S_OK);
    // A successful QueryInterface adds a reference, which has to be given back in each round or
    // the preset would never be destroyed.
    static_cast<IUnknown*>(face)->Release();
  }
  for (const IID& iid :
       {IidOf<ITeskDBEncoderSetting3>(), IidOf<ITeskDBEncoderSetting4>(), IidOf<ITeskDBEncoderSetting5>(),
        IidOf<ITeskDBEncoderSetting8>(), IidOf<ITeskDBEncoderSetting9>(), IidOf<ITeskDBEncoderSetting14>(),
        IidOf<ITeskDBEncoderSettingEnumerator>()}) {
    face = &face;
    EXPECT_EQ(preset->QueryInterface(iid, &face), E_NOINTERFACE);
  }

  ComPtr<ITeskDBEncoderSetting10> speed;
  ASSERT_EQ(preset->QueryInterface(IidOf<ITeskDBEncoderSetting10>(), speed.ReleaseAndGetVoidAddress()), S_OK);
  INT percent = 0;
  EXPECT_EQ(speed->GetPlaybackSpeedRate(&percent), S_OK);
  EXPECT_EQ(percent, 200);
  ComPtr<ITeskJovEncoderSetting> jov;
  ASSERT_EQ(preset->QueryInterface(IidOf<ITeskJovEncoderSetting>(), jov.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_STREQ(jov->GetFileName(), L"山田 MXF.xml");
}

TEST(EncoderSettingTest, APcmPresetReportsItsCodeWithoutARecordAndKeepsItsAudioFormat) {
  const auto preset = Create(MxfFields());
  // Starting from -1 makes the expected id 0 prove that the call wrote it.
  INT table = -1;
  INT id = -1;
  EXPECT_EQ(preset->GetEncoderTable(&table, &id), S_OK);
  EXPECT_EQ(table, 240);
  EXPECT_EQ(id, 0);
  LPCWSTR text = nullptr;
  EXPECT_EQ(preset->GetComment(&text), S_OK);
  EXPECT_STREQ(text, L"");
  EXPECT_EQ(preset->GetName(&text), S_OK);
  EXPECT_STREQ(text, L"Müller MXF");

  INT code = 0;
  // A non-null start value, so that the null checked below must come from the call. The code is
  // still delivered although the result is E_FAIL, so a caller can tell PCM from a preset without
  // audio by the code.
  void* record = &code;
  EXPECT_EQ(preset->GetAudioEncodeParam(&code, &record), E_FAIL);
  EXPECT_EQ(code, 0x20000004);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(PresetAudioRecord(*preset, nullptr), nullptr);
  _TeskEncodeAudioFormatInfo* audioFormat = nullptr;
  ASSERT_EQ(preset->GetAudioFormat(&audioFormat), S_OK);
  EXPECT_EQ(audioFormat->audio_bits_per_sample, 24);
  ComPtr<ITeskDBEncoderSetting2> level;
  ASSERT_EQ(preset->QueryInterface(IidOf<ITeskDBEncoderSetting2>(), level.ReleaseAndGetVoidAddress()), S_OK);
  INT* dBx10 = nullptr;
  EXPECT_EQ(level->GetAudioLevel(&dBx10), S_OK);
  EXPECT_EQ(*dBx10, -20);
  EXPECT_EQ(preset->GetContainerParam(&code, &record, &text), S_OK);
  EXPECT_EQ(code, 0x40000006);
  EXPECT_STREQ(text, L".mxf");
}

// A remux preset without audio still answers the audio level face, which
// then has nothing to give; records it lacks come back null with E_FAIL.
TEST(EncoderSettingTest, RecordsThePresetLacksFailWithNull) {
  // Everything but the table and the path keeps the default of Fields, so the getters below have
  // no video, audio or container record to give.
  CEncoderSetting::Fields fields;
  fields.table = TeskEncoderTable_Mp4Remux;
  fields.path = L"remux.xml";
  const auto preset = Create(std::move(fields));
  ComPtr<ITeskDBEncoderSetting2> level;
  ASSERT_EQ(preset->QueryInterface(IidOf<ITeskDBEncoderSetting2>(), level.ReleaseAndGetVoidAddress()), S_OK);
  INT value = 0;
  INT* dBx10 = &value;
  EXPECT_EQ(level->GetAudioLevel(&dBx10), E_FAIL);
  EXPECT_EQ(dBx10, nullptr);
  INT code = 0;
  void* record = &code;
  EXPECT_EQ(preset->GetVideoEncodeParam(&code, &record), E_FAIL);
  // Even without a video record a code is written: the bare 0x10000000, where the MXF preset above
  // carries 0x10000001.
  EXPECT_EQ(code, 0x10000000);
  EXPECT_EQ(record, nullptr);
  // The address serves purely as a non-null marker and is never read as a format; the call has to
  // replace it with null.
  _TeskEncodeVideoFormatInfo* videoFormat = reinterpret_cast<_TeskEncodeVideoFormatInfo*>(&code);
  EXPECT_EQ(preset->GetVideoFormat(&videoFormat), E_FAIL);
  EXPECT_EQ(videoFormat, nullptr);
  LPCWSTR ext = L"x";
  // The earlier call set record to null, so it is marked again before the next check. The
  // extension differs from the records: it comes back as an empty string, not as null, and can be
  // read without a test.
  record = &code;
  EXPECT_EQ(preset->GetContainerParam(&code, &record, &ext), E_FAIL);
  EXPECT_EQ(record, nullptr);
  EXPECT_STREQ(ext, L"");
  ComPtr<ITeskJovEncoderSetting> jov;
  ASSERT_EQ(preset->QueryInterface(IidOf<ITeskJovEncoderSetting>(), jov.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_STREQ(jov->GetFileName(), L"remux.xml");

  // A null out parameter is refused with E_INVALIDARG by the getters, but with E_POINTER by
  // CreateInstance.
  EXPECT_EQ(preset->GetVideoEncodeParam(nullptr, &record), E_INVALIDARG);
  EXPECT_EQ(preset->GetContainerParam(&code, &record, nullptr), E_INVALIDARG);
  EXPECT_EQ(CEncoderSetting::CreateInstance({}, nullptr), E_POINTER);
}

// The preset keeps its own copy: the reader's record may go.
TEST(EncoderSettingTest, TheRecordsHandedOutStayWhileThePresetLives) {
  // The inner block ends the life of both the container structure and the fields before the record
  // is read. A preset that merely pointed at them would return stale memory instead of 123.
  ComPtr<ITeskDBEncoderSetting> preset;
  {
    auto fields = MxfFields();
    TeskWmvContainerParam container;
    container.FileSplitSizeMB = 123;
    fields.container = PresetRecord::CopyOf(container);
    preset = Create(std::move(fields));
  }
  INT code = 0;
  void* record = nullptr;
  LPCWSTR ext = nullptr;
  ASSERT_EQ(preset->GetContainerParam(&code, &record, &ext), S_OK);
  EXPECT_EQ(static_cast<TeskWmvContainerParam*>(record)->FileSplitSizeMB, 123);
}

}  // namespace
