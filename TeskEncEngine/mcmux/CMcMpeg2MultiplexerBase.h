#pragma once
// The MPEG-2 program- and transport-stream multiplexers over the codec
// SDK's MPEG-2 multiplexer: the SDK calls and the stream settings they
// share; the subclass sets the preset and its own settings words.

#include "TeskEncEngine/mcmux/CMcMultiplexerBase.h"
#include "platform/codecsdk/Mpeg2Mux.h"

class CMcMpeg2MultiplexerBase : public CMcMultiplexerBase {
 public:
  ~CMcMpeg2MultiplexerBase() override;

  HRESULT Close() noexcept override;

 protected:
  using CMcMultiplexerBase::CMcMultiplexerBase;

  // Fills the SDK's settings after its defaults.
  virtual void FillSettings(platform::codecsdk::Mpeg2MuxSettings& settings) const = 0;
  virtual int Preset() const = 0;

  const wchar_t* SdkPrefix() const override { return L"mpegOutMP2Mux"; }
  HRESULT NewSdkMultiplexer() override;
  int InitSdkStream(platform::codecsdk::BufferStream* output) override;
  HRESULT AddSdkStream(bool video, TeskCodecType codec, FifoBuf* fifo) override;
  bool HasSdkMultiplexer() const override { return handle_ != nullptr; }
  int SdkDone() override;
  void SdkFree() override;

  platform::codecsdk::Mpeg2Mux* Handle() const { return handle_; }

 private:
  platform::codecsdk::Mpeg2Mux* handle_ = nullptr;
  platform::codecsdk::Mpeg2MuxSettings settings_{};
};
