#pragma once
// The remux engine's AAC encoder over the codec SDK's: PCM of any channel
// count and of 8, 16, 24 or 32 (float) bits in, stereo 16-bit at
// 128 kbit/s encoded, each ADTS access unit handed to the output callback
// with its 27 MHz time. The input keeps one time line: a forward jump of
// more than 100 ticks is filled with silence, input that overlaps what was
// already encoded is trimmed, so the audio never drifts from its times.
//
// Threads: one caller; the callback runs inside PutAudio and Flush.

#include <cstdint>
#include <vector>

#include "TeskRemuxer/transcode/ITeskAacEncoder.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/codecsdk/FifoBuf.h"
#include "common/log/TeskLog.h"
#include "platform/codecsdk/AacEncoder.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CMcAacEncoder final : public platform::ComObject<ITeskAacEncoder> {
 public:
  explicit CMcAacEncoder(ITeskLogger* logger);
  ~CMcAacEncoder() override;

  // TESK_REMUX_E_AAC_SETTINGS when the SDK refuses the format.
  [[nodiscard]] HRESULT Init(IRovaAudioInfo* format);

  HRESULT SetOutputCallback(TeskAacOutputCallback callback, void* context) noexcept override;
  // TESK_REMUX_E_AAC_INPUT when the SDK refuses the PCM, E_UNEXPECTED after
  // Close, else the callback's first failure.
  HRESULT PutAudio(std::int64_t time, const BYTE* pcm, UINT length) noexcept override;
  HRESULT Flush() noexcept override;
  HRESULT Close() noexcept override;

 private:
  static std::uint32_t AuxInfoCallback(platform::codecsdk::BufferStream* face, std::uint32_t offset,
                                       std::uint32_t identifier, void* data, std::uint32_t size);
  [[nodiscard]] HRESULT Encode(const std::uint8_t* stereo, std::uint32_t length);

  CTeskLog log_;
  CMcCallbackBridge bridge_;
  platform::ComPtr<IRovaAudioInfo> format_;
  std::uint32_t rate_ = 0;
  std::uint32_t channels_ = 0;
  std::uint32_t sampleBytes_ = 0;
  platform::codecsdk::AacOutAudio* encoder_ = nullptr;
  FifoBuf* output_ = nullptr;
  TeskAacOutputCallback callback_ = nullptr;
  void* context_ = nullptr;
  HRESULT callbackFailure_ = S_OK;
  std::vector<std::uint8_t> stereo_;
  bool timed_ = false;
  std::int64_t first_ = 0;
  // Stereo frames given to the SDK so far, silence included.
  std::int64_t framesIn_ = 0;
};
