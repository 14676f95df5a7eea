#pragma once
// The Opus audio encoder: one libopus encoder a stereo pair of the source
// (StereoPairSplitter), fed whole 20 ms frames. The bytes of a frame not
// yet complete wait in the pair's hold buffer with the time of their first
// byte; the next block completes the frame, Flush pads it with silence.
// Every frame goes to the multiplexer under the pair's index, stamped with
// the time of its first sample.
// Threads: every call comes from the encode thread.

#include <memory>
#include <vector>

#include <opus.h>

#include "TeskAudioEncoder.h"
#include "TeskEncEngine/audio/StereoPairSplit.h"
#include "TeskEncodeParam.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class COpusEncoder;

// One stereo pair's libopus encoder and its buffers.
struct OPUS_ENCODER_INSTANCE {
  OPUS_ENCODER_INSTANCE() = default;
  OPUS_ENCODER_INSTANCE(const OPUS_ENCODER_INSTANCE&) = delete;
  OPUS_ENCODER_INSTANCE& operator=(const OPUS_ENCODER_INSTANCE&) = delete;
  ~OPUS_ENCODER_INSTANCE();

  INT pair = 0;
  OpusEncoder* encoder = nullptr;
  COpusEncoder* owner = nullptr;
  std::vector<BYTE> hold;
  INT64 holdTime = 0;
  std::vector<BYTE> output;
};

class COpusEncoder final : public platform::ComObject<ITeskAudioEncoder> {
 public:
  // TESK_E_INVALID_PARAMETER for a source the pair split does not take or
  // without parameters, TESK_E_OPUS_CREATE when libopus refuses an encoder
  // (a rate other than 8, 12, 16, 24 or 48 kHz); nothing is handed out then.
  [[nodiscard]] static HRESULT CreateInstance(ITeskAudioEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format,
                                              const TeskOpusEncodeParam* param);
  explicit COpusEncoder(ITeskLogger* logger) : log_(logger) {}

  [[nodiscard]] HRESULT Init(IRovaAudioInfo* format, const TeskOpusEncodeParam* param);

  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override;
  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Opus; }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  INT GetBitrate() noexcept override { return param_.Bitrate; }
  HRESULT Open() noexcept override;
  HRESULT SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept override;
  // Encodes what every pair holds as a last frame; the first failure of a
  // pair, after every pair has been flushed.
  HRESULT Flush() noexcept override;
  HRESULT Close() noexcept override;
  HRESULT Reopen() noexcept override;

 private:
  // Encodes a run of one pair's 16-bit stereo bytes starting at time.
  [[nodiscard]] HRESULT EncodeRun(OPUS_ENCODER_INSTANCE& instance, const BYTE* data, UINT length, INT64 time);
  [[nodiscard]] HRESULT EncodeFrame(OPUS_ENCODER_INSTANCE& instance, const BYTE* frame, INT64 time);
  UINT FrameBytes() const;
  INT SampleRate() const;

  const CTeskLog log_;
  std::vector<std::shared_ptr<OPUS_ENCODER_INSTANCE>> instances_;
  TeskOpusEncodeParam param_{};
  platform::ComPtr<IRovaAudioInfo> format_;
  std::unique_ptr<StereoPairSplitter> splitter_;
  platform::ComPtr<ITeskMultiplexer> multiplexer_;
};
