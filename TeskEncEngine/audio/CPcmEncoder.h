#pragma once
// The PCM pass-through audio encoder: every block goes unchanged to the
// multiplexer as one unit of stream 0, whatever its channels and sample size.

#include "TeskAudioEncoder.h"
#include "TeskLogger.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CPcmEncoder final : public platform::ComObject<ITeskAudioEncoder> {
 public:
  // Logs the source format; TESK_E_INVALID_PARAMETER, with one error line,
  // without one.
  [[nodiscard]] static HRESULT CreateInstance(ITeskAudioEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format);
  CPcmEncoder(ITeskLogger* logger, IRovaAudioInfo* format);

  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override;
  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Pcm; }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  INT GetBitrate() noexcept override { return 0; }
  HRESULT Open() noexcept override;
  // TESK_E_AUDIO_ENCODE when the multiplexer refuses the block or none is set.
  HRESULT SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT Flush() noexcept override { return S_OK; }
  // Lets the source format go: GetAudioInfo and Open fail afterwards.
  HRESULT Close() noexcept override;
  HRESULT Reopen() noexcept override { return S_OK; }

 private:
  platform::ComPtr<ITeskLogger> logger_;
  platform::ComPtr<IRovaAudioInfo> format_;
  platform::ComPtr<ITeskMultiplexer> multiplexer_;
};
