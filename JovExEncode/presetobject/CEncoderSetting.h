#pragma once
// An encoder preset read from one preset file: made complete by the file's
// reader and never changed afterwards, so any thread may read it at once.
// Besides the shared preset faces it tells its playback speed and the name
// of the file it came from.

#include <optional>
#include <string>

#include "JovExEncode/presetobject/ITeskJovEncoderSetting.h"
#include "JovExEncode/presetobject/PresetRecord.h"
#include "RovaMediaFormat.h"
#include "TeskDBEncoderSetting.h"
#include "platform/com/ComObject.h"

class CEncoderSetting final : public platform::ComObject<ITeskDBEncoderSetting, ITeskDBEncoderSetting2,
                                                         ITeskDBEncoderSetting10, ITeskJovEncoderSetting> {
 public:
  // What a preset file's reader gives; an empty record or an unset format
  // means the preset has none.
  struct Fields {
    INT table = 0;
    std::wstring path;  // the preset file's full path
    std::wstring name;
    INT displayPriority = 5000;
    INT speedRate = 100;  // percent
    INT videoCode = RovaVideo_Unknown;
    PresetRecord video;
    std::optional<_TeskEncodeVideoFormatInfo> videoFormat;
    INT audioCode = RovaAudio_Unknown;
    PresetRecord audio;
    std::optional<_TeskEncodeAudioFormatInfo> audioFormat;
    std::optional<INT> audioLevel;  // dB x10
    INT containerCode = RovaContainer_Unknown;
    PresetRecord container;
    std::wstring fileExt;
  };

  // The preset's file name is the last element of fields.path. S_OK with one
  // reference in *out; E_POINTER for a null out, E_OUTOFMEMORY, E_FAIL when
  // anything else fails; *out is not written on failure.
  [[nodiscard]] static HRESULT CreateInstance(Fields fields, ITeskDBEncoderSetting** out);

  HRESULT GetEncoderTable(INT* table, INT* id) noexcept override;
  HRESULT GetName(LPCWSTR* name) noexcept override;
  HRESULT GetComment(LPCWSTR* comment) noexcept override;
  HRESULT GetDisplayPriority(INT* priority) noexcept override;
  HRESULT GetVideoEncodeParam(INT* code, void** record) noexcept override;
  HRESULT GetVideoFormat(_TeskEncodeVideoFormatInfo** record) noexcept override;
  // E_FAIL with a null record for a preset without an audio record (PCM
  // presets among them), the code written all the same.
  HRESULT GetAudioEncodeParam(INT* code, void** record) noexcept override;
  HRESULT GetAudioFormat(_TeskEncodeAudioFormatInfo** record) noexcept override;
  HRESULT GetContainerParam(INT* code, void** record, LPCWSTR* fileExt) noexcept override;
  HRESULT GetAudioLevel(INT** dBx10) noexcept override;
  HRESULT GetPlaybackSpeedRate(INT* percent) noexcept override;
  const wchar_t* GetFileName() noexcept override { return fileName_.c_str(); }
  HRESULT CopyWithEncodeDevice(INT device, ITeskDBEncoderSetting** out) noexcept override;

  explicit CEncoderSetting(Fields fields);

 private:
  Fields fields_;
  std::wstring fileName_;
};
