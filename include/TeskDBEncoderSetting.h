#pragma once
// An encoder preset: one output format with its encode settings records and
// everything that hangs off it. The job database and the encode exporter's
// preset files both hand presets out in this shape, and the coding
// processes read presets only through these interfaces. Record and text
// pointers handed out stay valid while the preset lives; callers never free
// or change them. Format codes are RovaMediaFormatCode values
// (RovaFileReader.h).
//
// Threads: a preset is immutable once made and may be read from any thread
// at once; only its reference count changes, atomically.

#include "TeskDBPostActionSetting.h"
#include "TeskDBPresetRecords.h"

// The number of a preset's table and output format.
enum TeskEncoderTable : INT {
  TeskEncoderTable_AvcAacMp4 = 0,
  TeskEncoderTable_AvcAacMpts = 1,
  TeskEncoderTable_M2vAacMpts = 2,
  TeskEncoderTable_Wmv = 3,
  TeskEncoderTable_AacM4a = 4,
  TeskEncoderTable_MJpegPcmAvi = 5,
  TeskEncoderTable_VfwPcmAvi = 6,
  TeskEncoderTable_HevcAacMp4 = 7,
  TeskEncoderTable_HevcAacMpts = 8,
  TeskEncoderTable_Mp4Remux = 9,
  TeskEncoderTable_MptsPartialCopy = 10,
  TeskEncoderTable_DvdIso = 11,
  TeskEncoderTable_M2vMpaM2ps = 12,
  TeskEncoderTable_PcmWave = 13,
  TeskEncoderTable_Still = 14,
  TeskEncoderTable_SequenceStill = 15,
  TeskEncoderTable_StillImage = 16,
  TeskEncoderTable_Av1AacMp4 = 17,
  TeskEncoderTable_Vp9OpusWebm = 18,
  TeskEncoderTable_DummyEncoder = 200,
  TeskEncoderTable_MxfMov = 240,
  TeskEncoderTable_Hls = 241,
  TeskEncoderTable_SmartRenderer = 1000,
};

// Getters of a record a preset may lack write null and answer E_FAIL for an
// absent one, unless noted.
struct ITeskDBEncoderSetting : IUnknown {
  [[nodiscard]] virtual HRESULT GetEncoderTable(INT* table, INT* id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetComment(LPCWSTR* comment) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetDisplayPriority(INT* priority) noexcept = 0;
  // The code is always written.
  [[nodiscard]] virtual HRESULT GetVideoEncodeParam(INT* code, void** record) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetVideoFormat(_TeskEncodeVideoFormatInfo** record) noexcept = 0;
  // The code is always written. A preset without an audio record answers
  // something other than S_OK: S_FALSE from the database, E_FAIL from a
  // preset file. Callers go through PresetAudioRecord below.
  [[nodiscard]] virtual HRESULT GetAudioEncodeParam(INT* code, void** record) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAudioFormat(_TeskEncodeAudioFormatInfo** record) noexcept = 0;
  // The code and the file extension are always written.
  [[nodiscard]] virtual HRESULT GetContainerParam(INT* code, void** record, LPCWSTR* fileExt) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting, "062A3D5E-B431-458F-BB9E-CDF574882618");

// Answered only by a preset with an audio level.
struct ITeskDBEncoderSetting2 : IUnknown {
  [[nodiscard]] virtual HRESULT GetAudioLevel(INT** dBx10) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting2() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting2, "FD810952-2C54-48D4-905D-5D2B3EB64B93");

struct ITeskDBEncoderSetting3 : IUnknown {
  [[nodiscard]] virtual HRESULT GetFileDestination(_TeskEncodeFileDestInfo** record) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting3() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting3, "AAE88721-B22D-4097-9FE7-6584BB2092C6");

// Answered only by a preset with an audio channel mapping.
struct ITeskDBEncoderSetting4 : IUnknown {
  [[nodiscard]] virtual HRESULT GetAudioChannelMapping(_TeskEncodeAudioChannelMappingInfo** record) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting4() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting4, "FAAB6371-79C6-4C7D-9C41-F9DBCAAB3279");

// Indexed getters: E_INVALIDARG (out untouched) for an index not below the
// count, a negative one included. So for every list below.
struct ITeskDBEncoderSetting5 : IUnknown {
  virtual INT GetWatermarkCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetWatermark(INT index, _TeskEncodeWatermarkInfo** record) noexcept = 0;
  virtual INT GetThumbnailCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetThumbnail(INT index, _TeskEncodeThumbnailInfo** record) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting5() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting5, "BEA6769E-9FB2-4166-8426-1465B6A6BB38");

struct ITeskDBEncoderSetting6 : IUnknown {
  [[nodiscard]] virtual HRESULT GetAudioFade(_TeskEncodeAudioFadeInfo** record) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting6() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting6, "AF8154B0-9760-40C2-99DF-5EB22F7BD8C9");

struct ITeskDBEncoderSetting7 : IUnknown {
  // 0 when the file destination names a folder, else whether the user must
  // choose one.
  virtual INT IsDestinationFolderRequired() noexcept = 0;
  virtual INT IsOutputFileProduced() noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting7() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting7, "5B99B1AE-A4C6-4680-B356-A9B98EEF551C");

struct ITeskDBEncoderSetting8 : IUnknown {
  virtual INT HasPostActions() noexcept = 0;
  // E_NOINTERFACE (out untouched) for a preset without post actions.
  [[nodiscard]] virtual HRESULT GetPostActionEnumerator(ITeskDBPostActionSettingEnumerator** postActions) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting8() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting8, "D26AAF16-21A2-4A5C-90F6-C2E1BB3C88AE");

struct ITeskDBEncoderSetting9 : IUnknown {
  virtual INT GetImageProcessCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetImageProcess(INT index, _TeskEncodeImageProcessInfo** record) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting9() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting9, "D8E77544-B411-479E-9FAB-7C49ADB00113");

// Answered only by the encode exporter's preset files.
struct ITeskDBEncoderSetting10 : IUnknown {
  [[nodiscard]] virtual HRESULT GetPlaybackSpeedRate(INT* percent) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting10() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting10, "9A466020-68DD-4CCD-95BF-225F38DEF648");

struct ITeskDBEncoderSetting11 : IUnknown {
  virtual INT GetImageManipulatorCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetImageManipulator(INT index, _TeskEncodeImageManipulatorInfo** record) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting11() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting11, "131B7B45-6953-46F7-A8F8-F6011AF06010");

struct ITeskDBEncoderSetting12 : IUnknown {
  virtual INT HasBurnInTimecodes() noexcept = 0;
  // Copies the record; E_FAIL (buffer unchanged) for a preset without one.
  [[nodiscard]] virtual HRESULT GetBurnInTimecodes(_TeskEncodeBurnInTimecodesInfo* record) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting12() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting12, "C662768B-9456-44B5-A6BD-AFF1614E9342");

struct ITeskDBEncoderSetting13 : IUnknown {
  [[nodiscard]] virtual HRESULT GetAudioLevelControl(_TeskEncodeAudioLevelControlInfo** record) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting13() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting13, "C35410E0-A0AF-4506-B2C7-94283FA0D043");

struct ITeskDBEncoderSetting14 : IUnknown {
  // An empty text for a preset without a template.
  [[nodiscard]] virtual HRESULT GetFileNameTemplate(LPCWSTR* text) noexcept = 0;

 protected:
  ~ITeskDBEncoderSetting14() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSetting14, "E14E242D-9EEA-4F2F-9AC6-43071B70E51E");

// A list of presets. Get: E_INVALIDARG (out untouched) for an index not
// below the count, a negative one included; else the preset with an added
// reference.
struct ITeskDBEncoderSettingEnumerator : IUnknown {
  virtual INT GetCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT Get(INT index, ITeskDBEncoderSetting** preset) noexcept = 0;

 protected:
  ~ITeskDBEncoderSettingEnumerator() = default;
};
PLATFORM_INTERFACE_ID(ITeskDBEncoderSettingEnumerator, "887E8C5C-4E0A-499E-AEB1-78DD57F935D2");

// The audio encode record of a preset, or null when it has none: every
// answer other than S_OK means none, whichever kind of preset gave it. The
// audio code is written when code is not null.
inline void* PresetAudioRecord(ITeskDBEncoderSetting& preset, INT* code) {
  INT answeredCode = 0;
  void* record = nullptr;
  const HRESULT hr = preset.GetAudioEncodeParam(&answeredCode, &record);
  if (code) *code = answeredCode;
  return hr == S_OK ? record : nullptr;
}
