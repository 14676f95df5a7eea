// Database presets and preset files answer a preset without an audio record
// differently (S_FALSE, E_FAIL); callers take every answer but S_OK as "no
// record", so both kinds of preset mean the same to them.

#include "EncoderSettingTestSupport.h"

namespace {

// A preset that answers GetAudioEncodeParam as it is told, as another
// kind of preset may.
class ScriptedPreset final : public platform::ComObject<ITeskDBEncoderSetting> {
 public:
  ScriptedPreset(HRESULT answer, void* record) : answer_(answer), record_(record) {}

  HRESULT GetAudioEncodeParam(INT* code, void** record) noexcept override {
    *code = 0x20000002;
    *record = record_;
    return answer_;
  }
  HRESULT GetEncoderTable(INT*, INT*) noexcept override { return E_NOTIMPL; }
  HRESULT GetName(LPCWSTR*) noexcept override { return E_NOTIMPL; }
  HRESULT GetComment(LPCWSTR*) noexcept override { return E_NOTIMPL; }
  HRESULT GetDisplayPriority(INT*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoEncodeParam(INT*, void**) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoFormat(_TeskEncodeVideoFormatInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioFormat(_TeskEncodeAudioFormatInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetContainerParam(INT*, void**, LPCWSTR*) noexcept override { return E_NOTIMPL; }

 private:
  HRESULT answer_;
  // Borrowed: the preset neither copies nor frees it, so the record has to outlive the preset.
  void* record_;
};

using PresetAudioAnswers = EncoderSettingTest;

// Feeds PresetAudioRecord with real presets and scripted ones. It may return a record for S_OK
// alone: S_FALSE is refused although it is a success code, and so is E_FAIL with a pointer. The
// code is passed on in every case, with or without a record.
TEST_F(PresetAudioAnswers, OnlyAnS_OKAnswerGivesARecord) {
  TeskAacEncodeParam aac{};
  aac.Bitrate = 192000;
  CDBEncoderSetting::Fields withAudio;
  withAudio.audioCode = 0x20000002;
  withAudio.audioParam = &aac;
  CDBEncoderSetting::Fields audioRemoved;
  // A code without a parameter record is what makes the database preset answer S_FALSE.
  audioRemoved.audioCode = 0x20001000;
  // Static, so it outlasts the scripted presets that keep its bare address.
  static TeskAacEncodeParam fileRecord{};

  struct Case {
    const char* name;
    ComPtr<ITeskDBEncoderSetting> preset;
    INT code;
    bool record;
  };
  const auto scripted = [](HRESULT answer, void* record) {
    ComPtr<ITeskDBEncoderSetting> preset;
    EXPECT_EQ(
        platform::CreateComObject<ScriptedPreset>(preset.ReleaseAndGetAddressOf(), platform::NoInit{}, answer, record),
        S_OK);
    return preset;
  };
  const Case cases[] = {
      {"database preset with AAC", MakePreset(withAudio), 0x20000002, true},
      {"database preset without audio (S_FALSE)", MakePreset(audioRemoved), 0x20001000, false},
      {"preset file without audio (E_FAIL)", scripted(E_FAIL, nullptr), 0x20000002, false},
      {"preset file with AAC", scripted(S_OK, &fileRecord), 0x20000002, true},
      {"a success other than S_OK with a pointer", scripted(S_FALSE, &fileRecord), 0x20000002, false},
      {"a failure with a pointer", scripted(E_FAIL, &fileRecord), 0x20000002, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.preset) << c.name;
    // Starts at -1, which no case expects, so a code that was not written cannot pass.
    INT code = -1;
    const void* record = PresetAudioRecord(*c.preset, &code);
    EXPECT_EQ(record != nullptr, c.record) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
  // Asks the second case directly, without PresetAudioRecord in between, to show that S_FALSE
  // really is what that function had to interpret. The index 1 depends on the order of the table.
  INT code = 0;
  void* record = nullptr;
  EXPECT_EQ(cases[1].preset->GetAudioEncodeParam(&code, &record), S_FALSE) << "the database's own answer";
}

}  // namespace
