#pragma once
// The transport-stream output of a remux run (".m2ts" by default) through
// the codec SDK's MPEG-2 multiplexer: one program, the video stream and one
// audio stream, which is declared as AAC whatever its source kind.

#include "TeskEncodeParam.h"
#include "TeskRemuxer/mcmux/CMcRemuxMultiplexerBase.h"
#include "platform/codecsdk/Mpeg2Mux.h"

class CMcMptsMultiplexer final : public CMcRemuxMultiplexerBase {
 public:
  // stop is the run's manual-reset stop event (may be null).
  [[nodiscard]] static HRESULT Create(ITeskRemuxMultiplexer** out, platform::Event* stop, ITeskLogger* logger);

  CMcMptsMultiplexer(platform::Event* stop, ITeskLogger* logger, Clock clock = nullptr);
  ~CMcMptsMultiplexer() override;

  HRESULT Close() noexcept override;
  HRESULT Abandon() noexcept override;

 private:
  [[nodiscard]] HRESULT CloseFile(bool abandoned);
  const wchar_t* SdkPrefix() const override { return L"mpegOutMP2Mux"; }
  void KeepContainer(const void* containerParam) override;
  const void* Container() const override { return &container_; }
  HRESULT NewSdkMultiplexer(const std::wstring& path) override;
  int InitSdkStream(platform::codecsdk::BufferStream* output) override;
  HRESULT AfterInit() override;
  HRESULT AddSdkStream(bool video, INT mediaType, FifoBuf* fifo) override;
  bool HasSdkMultiplexer() const noexcept override { return handle_ != nullptr; }

  TeskMptsContainerParam container_{};
  platform::codecsdk::Mpeg2Mux* handle_ = nullptr;
};
