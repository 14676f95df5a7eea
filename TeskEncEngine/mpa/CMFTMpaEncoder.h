#pragma once
// The MPEG audio encoder: one Media Foundation audio encoder transform a
// stereo pair of the source (StereoPairSplitter), fed PCM samples with
// 100 ns times; every frame it gives goes to the multiplexer under the
// pair's index with its time in 27 MHz ticks. Flush drains the transforms,
// so the frame still incomplete at the end of a job is written too.
// A frame the multiplexer refuses makes SetAudioBuffer or Flush answer the
// multiplexer's code; a transform's failure is TESK_E_AUDIO_ENCODE.
// Threads: every call comes from the encode thread.

#include <memory>
#include <vector>

#include "TeskAudioEncoder.h"
#include "TeskEncEngine/audio/StereoPairSplit.h"
#include "TeskEncodeParam.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/mf/AudioEncoderTransform.h"

class CMFTMpaEncoder;

// One stereo pair's transform.
struct MPA_ENCODER_INSTANCE {
  INT pair = 0;
  CMFTMpaEncoder* owner = nullptr;
  std::unique_ptr<platform::mf::AudioEncoderTransform> transform;
};

class CMFTMpaEncoder final : public platform::ComObject<ITeskAudioEncoder> {
 public:
  // TESK_E_INVALID_PARAMETER for a source the pair split does not take or
  // without parameters; E_FAIL when no transform is found; a transform's
  // refusal of the media types as it gives it. Nothing is handed out then.
  [[nodiscard]] static HRESULT CreateInstance(ITeskAudioEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format,
                                              const TeskMpaEncodeParam* param);
  explicit CMFTMpaEncoder(ITeskLogger* logger) : log_(logger) {}

  [[nodiscard]] HRESULT Init(IRovaAudioInfo* format, const TeskMpaEncodeParam* param);

  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override;
  TeskCodecType GetCodecType() noexcept override { return TeskCodec_MpegAudio; }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  INT GetBitrate() noexcept override { return param_.Bitrate; }
  HRESULT Open() noexcept override;
  HRESULT SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT Flush() noexcept override;
  HRESULT Close() noexcept override;
  HRESULT Reopen() noexcept override;

 private:
  [[nodiscard]] HRESULT CreateTransform(MPA_ENCODER_INSTANCE& instance, INT rate);
  [[nodiscard]] HRESULT PushEncoder(MPA_ENCODER_INSTANCE& instance, INT64 time, const BYTE* data, UINT length);
  // Hands on every frame the transform has ready; the multiplexer's first refusal.
  [[nodiscard]] HRESULT Drain(MPA_ENCODER_INSTANCE& instance);

  const CTeskLog log_;
  std::vector<std::shared_ptr<MPA_ENCODER_INSTANCE>> instances_;
  TeskMpaEncodeParam param_{};
  platform::ComPtr<IRovaAudioInfo> format_;
  std::unique_ptr<StereoPairSplitter> splitter_;
  platform::ComPtr<ITeskMultiplexer> multiplexer_;
};
