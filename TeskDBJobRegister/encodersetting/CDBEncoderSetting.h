#pragma once
// An encoder preset of the job database: a snapshot of its rows, made once
// by Create and read-only afterwards.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RovaMediaFormat.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBJobRegister/encodersetting/EncodeParamCopy.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerObject.h"

class CDBEncoderSetting final
    : public platform::ServerObject<ITeskDBEncoderSetting, ITeskDBEncoderSetting2, ITeskDBEncoderSetting3,
                                    ITeskDBEncoderSetting4, ITeskDBEncoderSetting5, ITeskDBEncoderSetting6,
                                    ITeskDBEncoderSetting7, ITeskDBEncoderSetting8, ITeskDBEncoderSetting9,
                                    ITeskDBEncoderSetting11, ITeskDBEncoderSetting12, ITeskDBEncoderSetting13,
                                    ITeskDBEncoderSetting14> {
 public:
  // What a preset query read. Records given by pointer (null for none) are
  // copied; the encode settings records are of the type their format code
  // names (a DVD-Video preset's always the DvdIso records); listed records
  // are shared with the preset.
  struct Fields {
    INT table = 0;
    INT id = 0;
    std::wstring name;
    std::wstring comment;
    INT displayPriority = 0;
    INT videoCode = RovaVideo_Unknown;
    const void* videoParam = nullptr;
    const _TeskEncodeVideoFormatInfo* videoFormat = nullptr;
    INT audioCode = RovaAudio_Unknown;
    const void* audioParam = nullptr;
    const _TeskEncodeAudioFormatInfo* audioFormat = nullptr;
    const INT* audioLevel = nullptr;  // dB x10
    const _TeskEncodeAudioChannelMappingInfo* audioChannelMapping = nullptr;
    const _TeskEncodeAudioFadeInfo* audioFade = nullptr;
    const _TeskEncodeAudioLevelControlInfo* audioLevelControl = nullptr;
    INT containerCode = RovaContainer_Unknown;
    const void* containerParam = nullptr;
    std::wstring containerText;  // the file extension, may be empty
    const _TeskEncodeFileDestInfo* fileDest = nullptr;
    std::wstring fileNameTemplate;
    std::vector<std::shared_ptr<_TeskEncodeWatermarkInfo>> watermarks;
    std::vector<std::shared_ptr<_TeskEncodeThumbnailInfo>> thumbnails;
    std::vector<std::shared_ptr<_TeskEncodeImageProcessInfo>> imageProcesses;
    std::vector<std::shared_ptr<_TeskEncodeImageManipulatorInfo>> imageManipulators;
    const _TeskEncodeBurnInTimecodesInfo* burnInTimecodes = nullptr;
  };

  // Takes over the caller's reference to postActions (null for none) and
  // gives it back before returning, success or not. E_FAIL for a dummy
  // preset without a file destination, E_INVALIDARG for a DVD-Video preset
  // without its three records or a null out, E_OUTOFMEMORY.
  [[nodiscard]] static HRESULT Create(const Fields& fields, ITeskDBPostActionSettingEnumerator* postActions,
                                      ITeskDBEncoderSetting** out);

  HRESULT GetEncoderTable(INT* table, INT* id) noexcept override;
  HRESULT GetName(LPCWSTR* name) noexcept override;
  HRESULT GetComment(LPCWSTR* comment) noexcept override;
  HRESULT GetDisplayPriority(INT* priority) noexcept override;
  HRESULT GetVideoEncodeParam(INT* code, void** record) noexcept override;
  HRESULT GetVideoFormat(_TeskEncodeVideoFormatInfo** record) noexcept override;
  HRESULT GetAudioEncodeParam(INT* code, void** record) noexcept override;
  HRESULT GetAudioFormat(_TeskEncodeAudioFormatInfo** record) noexcept override;
  HRESULT GetContainerParam(INT* code, void** record, LPCWSTR* fileExt) noexcept override;
  HRESULT GetAudioLevel(INT** dBx10) noexcept override;
  HRESULT GetFileDestination(_TeskEncodeFileDestInfo** record) noexcept override;
  HRESULT GetAudioChannelMapping(_TeskEncodeAudioChannelMappingInfo** record) noexcept override;
  INT GetWatermarkCount() noexcept override { return static_cast<INT>(watermarks_.size()); }
  HRESULT GetWatermark(INT index, _TeskEncodeWatermarkInfo** record) noexcept override;
  INT GetThumbnailCount() noexcept override { return static_cast<INT>(thumbnails_.size()); }
  HRESULT GetThumbnail(INT index, _TeskEncodeThumbnailInfo** record) noexcept override;
  HRESULT GetAudioFade(_TeskEncodeAudioFadeInfo** record) noexcept override;
  INT IsDestinationFolderRequired() noexcept override;
  INT IsOutputFileProduced() noexcept override { return outputFileProduced_; }
  INT HasPostActions() noexcept override { return postActions_ ? 1 : 0; }
  HRESULT GetPostActionEnumerator(ITeskDBPostActionSettingEnumerator** postActions) noexcept override;
  INT GetImageProcessCount() noexcept override { return static_cast<INT>(imageProcesses_.size()); }
  HRESULT GetImageProcess(INT index, _TeskEncodeImageProcessInfo** record) noexcept override;
  INT GetImageManipulatorCount() noexcept override { return static_cast<INT>(imageManipulators_.size()); }
  HRESULT GetImageManipulator(INT index, _TeskEncodeImageManipulatorInfo** record) noexcept override;
  INT HasBurnInTimecodes() noexcept override { return burnInTimecodes_ ? 1 : 0; }
  HRESULT GetBurnInTimecodes(_TeskEncodeBurnInTimecodesInfo* record) noexcept override;
  HRESULT GetAudioLevelControl(_TeskEncodeAudioLevelControlInfo** record) noexcept override;
  HRESULT GetFileNameTemplate(LPCWSTR* text) noexcept override;

 protected:
  // The audio level and channel mapping faces only for a preset that has
  // those records.
  void* FindInterface(REFIID iid) noexcept override;

 private:
  [[nodiscard]] HRESULT Fill(const Fields& fields,
                             const platform::ComPtr<ITeskDBPostActionSettingEnumerator>& postActions);
  [[nodiscard]] HRESULT KeepDvdIsoRecords(const Fields& fields);
  void KeepWorkFolder();

  INT table_ = 0;
  INT id_ = 0;
  std::wstring name_;
  std::wstring comment_;
  INT displayPriority_ = 0;
  KeptEncodeParam video_;
  std::optional<_TeskEncodeVideoFormatInfo> videoFormat_;
  KeptEncodeParam audio_;
  std::optional<_TeskEncodeAudioFormatInfo> audioFormat_;
  std::optional<INT> audioLevel_;
  std::optional<_TeskEncodeAudioChannelMappingInfo> audioChannelMapping_;
  std::optional<_TeskEncodeAudioFadeInfo> audioFade_;
  std::optional<_TeskEncodeAudioLevelControlInfo> audioLevelControl_;
  KeptEncodeParam container_;
  // The MP4 container record points into this text.
  std::wstring workFolder_;
  std::optional<_TeskEncodeFileDestInfo> fileDest_;
  std::wstring containerText_;
  std::wstring fileNameTemplate_;
  INT destinationFolderRequired_ = 1;
  INT outputFileProduced_ = 1;
  std::vector<std::shared_ptr<_TeskEncodeWatermarkInfo>> watermarks_;
  std::vector<std::shared_ptr<_TeskEncodeThumbnailInfo>> thumbnails_;
  std::vector<std::shared_ptr<_TeskEncodeImageProcessInfo>> imageProcesses_;
  std::vector<std::shared_ptr<_TeskEncodeImageManipulatorInfo>> imageManipulators_;
  std::optional<_TeskEncodeBurnInTimecodesInfo> burnInTimecodes_;
  platform::ComPtr<ITeskDBPostActionSettingEnumerator> postActions_;
};
