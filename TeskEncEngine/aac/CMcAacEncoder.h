#pragma once
// The AAC audio encoder: one codec-SDK AAC encoder a stereo pair of the
// source (StereoPairSplitter), each writing into its own FIFO pair of
// buffer streams. The SDK announces every finished frame through the
// reading half's auxiliary information; the hook takes the frame out and
// hands it to the multiplexer under the pair's index, stamped with the
// job's first input time plus the SDK's time of the frame (the first input
// time is kept across splits).
// A frame the multiplexer refuses makes the next SetAudioBuffer or Flush
// fail: TESK_E_DISK_FULL when the multiplexer said so, else TESK_E_AUDIO_ENCODE.
// Threads: everything, the hook included, runs on the encode thread.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "TeskAudioEncoder.h"
#include "TeskEncEngine/audio/StereoPairSplit.h"
#include "TeskEncodeParam.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/codecsdk/FifoBuf.h"
#include "common/log/TeskLog.h"
#include "platform/codecsdk/AacEncoder.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CMcAacEncoder;

// One stereo pair's SDK encoder and its buffer streams.
struct AAC_ENCODER_INSTANCE {
  AAC_ENCODER_INSTANCE() = default;
  AAC_ENCODER_INSTANCE(const AAC_ENCODER_INSTANCE&) = delete;
  AAC_ENCODER_INSTANCE& operator=(const AAC_ENCODER_INSTANCE&) = delete;
  ~AAC_ENCODER_INSTANCE();

  platform::codecsdk::AacOutAudio* encoder = nullptr;
  FifoBuf* streams = nullptr;
  INT pair = 0;
  CMcAacEncoder* owner = nullptr;
};

class CMcAacEncoder final : public platform::ComObject<ITeskAudioEncoder> {
 public:
  // TESK_E_INVALID_PARAMETER for a source the pair split does not take or
  // without parameters, TESK_E_AAC_CODEC when the SDK refuses the settings
  // or an encoder; nothing is handed out then.
  [[nodiscard]] static HRESULT CreateInstance(ITeskAudioEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format,
                                              const TeskAacEncodeParam* param);
  explicit CMcAacEncoder(ITeskLogger* logger);
  ~CMcAacEncoder();

  [[nodiscard]] HRESULT Init(IRovaAudioInfo* format, const TeskAacEncodeParam* param);

  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override;
  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Aac; }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  INT GetBitrate() noexcept override { return param_.Bitrate; }
  HRESULT Open() noexcept override;
  HRESULT SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT Flush() noexcept override;
  HRESULT Close() noexcept override;
  HRESULT Reopen() noexcept override;

  // A frame report of instance's SDK encoder; answers 0.
  virtual std::uint32_t AuxInfoCallback(AAC_ENCODER_INSTANCE* instance, platform::codecsdk::BufferStream* reading,
                                        std::uint32_t identifier, void* data, std::uint32_t size);

 private:
  static std::uint32_t FrameHook(platform::codecsdk::BufferStream* reading, std::uint32_t offset,
                                 std::uint32_t identifier, void* data, std::uint32_t size);
  [[nodiscard]] HRESULT TakeDeliveryFailure();

  const CTeskLog log_;
  platform::ComPtr<IRovaLogger> sdkLogger_;
  std::unique_ptr<CMcCallbackBridge> bridge_;
  std::vector<std::shared_ptr<AAC_ENCODER_INSTANCE>> instances_;
  TeskAacEncodeParam param_{};
  platform::ComPtr<IRovaAudioInfo> format_;
  std::unique_ptr<platform::codecsdk::AacOutSettings> settings_;
  std::unique_ptr<StereoPairSplitter> splitter_;
  platform::ComPtr<ITeskMultiplexer> multiplexer_;
  INT64 firstTime_ = std::numeric_limits<INT64>::min();
  HRESULT deliveryFailure_ = S_OK;
};
