#pragma once
// MPEG-2 program stream through the codec SDK: one video stream and one
// audio stream, the first channel pair (MPEG audio or AAC); units of later
// pairs are refused with E_INVALIDARG.

#include "TeskEncEngine/mcmux/CMcMpeg2MultiplexerBase.h"
#include "TeskEncodeParam.h"

class CMcM2psMultiplexer final : public CMcMpeg2MultiplexerBase {
 public:
  // Logs, starts the watchdog, settles the first output name;
  // TESK_E_INVALID_PARAMETER for an empty path.
  [[nodiscard]] static HRESULT CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                              INT overwrite, const TeskM2psContainerParam* container);

  explicit CMcM2psMultiplexer(ITeskLogger* logger, std::shared_ptr<PollingClock> clock = nullptr)
      : CMcMpeg2MultiplexerBase(logger, L"CMcM2psMultiplexer", std::move(clock)) {}

  [[nodiscard]] HRESULT Init(const wchar_t* path, INT overwrite, const TeskM2psContainerParam* container);

 private:
  bool HasContainer() const override { return hasContainer_; }
  INT AudioStreamCount(INT channels) const override { return channels > 0 ? 1 : 0; }
  void FillSettings(platform::codecsdk::Mpeg2MuxSettings&) const override {}
  int Preset() const override { return platform::codecsdk::Mpeg2MuxPreset_ProgramStream; }

  bool hasContainer_ = false;
  TeskM2psContainerParam container_{};
};
