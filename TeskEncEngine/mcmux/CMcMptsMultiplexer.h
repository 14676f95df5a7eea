#pragma once
// MPEG-2 transport stream through the codec SDK: one audio stream per
// channel pair, then the video stream, then the program; constant rate
// unless the container settings ask for a variable one. Also answers
// ITeskMultiplexer2: the output size over the video bytes pushed.

#include <atomic>

#include "TeskEncEngine/mcmux/CMcMpeg2MultiplexerBase.h"
#include "TeskEncodeParam.h"

class CMcMptsMultiplexer final : public CMcMpeg2MultiplexerBase, public ITeskMultiplexer2 {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                              INT overwrite, const TeskMptsContainerParam* container);

  explicit CMcMptsMultiplexer(ITeskLogger* logger, std::shared_ptr<PollingClock> clock = nullptr)
      : CMcMpeg2MultiplexerBase(logger, L"CMcMptsMultiplexer", std::move(clock)) {}

  [[nodiscard]] HRESULT Init(const wchar_t* path, INT overwrite, const TeskMptsContainerParam* container);

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    return CMcMpeg2MultiplexerBase::QueryInterface(iid, out);
  }
  ULONG AddRef() noexcept override { return CMcMpeg2MultiplexerBase::AddRef(); }
  ULONG Release() noexcept override { return CMcMpeg2MultiplexerBase::Release(); }
  double GetOutputSizeRatio() noexcept override;

 protected:
  void* FindInterface(REFIID iid) noexcept override;

 private:
  bool HasContainer() const override { return hasContainer_; }
  INT AudioStreamCount(INT channels) const override { return channels > 0 ? (channels + 1) / 2 : 0; }
  void FillSettings(platform::codecsdk::Mpeg2MuxSettings& settings) const override;
  int Preset() const override { return platform::codecsdk::Mpeg2MuxPreset_TransportStream; }
  HRESULT AfterStreams() override;
  void Counted(bool video, UINT length) override;
  void ResetCounts() override { videoBytes_ = 0; }

  bool hasContainer_ = false;
  TeskMptsContainerParam container_{};
  std::atomic<INT64> videoBytes_{0};
};
