#pragma once
// The sampling-rate converter of the encode process over libsoxr at its
// very high quality. Input and output share channels, bits and block
// alignment; only the rate changes. 16-bit samples and 32-bit floats go to
// libsoxr as they are, 8-bit (unsigned) and 24-bit samples through 16- and
// 32-bit integers. A target equal to the input rate passes the samples
// through untouched.

#include <memory>
#include <vector>

#include "JovExEncode/srcbridge/ITeskHQSamplingRateConverter.h"
#include "RovaAudio.h"
#include "TeskLogger.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

struct soxr;

class CMFTSrcBridge final : public platform::ComObject<ITeskHQSamplingRateConverter> {
 public:
  // The bridge for input of format at targetRate; option has no meaning
  // here and is not used.
  // E_INVALIDARG for a format libsoxr cannot take (a rate or channel count
  // below 1, a width other than 8, 16, 24 or 32 bits), E_FAIL, logged, when
  // libsoxr refuses the set-up.
  [[nodiscard]] static HRESULT CreateInstance(ITeskHQSamplingRateConverter** out, IRovaAudioInfo* format,
                                              INT targetRate, INT option, ITeskLogger* logger);

  CMFTSrcBridge(IRovaAudioInfo* format, INT targetRate, ITeskLogger* logger);
  ~CMFTSrcBridge() override;

  HRESULT Convert(INT sampleCount, IRovaBuffer* source, IRovaBuffer* destination,
                  INT* outSampleCount) noexcept override;
  HRESULT Drain(IRovaBuffer* destination, INT* outSampleCount) noexcept override;
  HRESULT Reset() noexcept override;

 private:
  // How samples travel through libsoxr.
  enum class Carrier { Int16, Int32, Float32 };

  [[nodiscard]] HRESULT SetUp();
  // Runs libsoxr over count frames at in (null: the end of the stream) and
  // collects everything it gives into output_.
  [[nodiscard]] HRESULT Process(const void* in, size_t count);
  [[nodiscard]] HRESULT Deliver(IRovaBuffer* destination, INT* outSampleCount);

  const CTeskLog log_;
  const platform::ComPtr<IRovaAudioInfo> format_;
  const INT targetRate_;
  const INT bytesPerSample_;
  const INT channels_;
  Carrier carrier_ = Carrier::Int16;
  soxr* soxr_ = nullptr;
  std::vector<BYTE> input_;   // the block widened for libsoxr
  std::vector<BYTE> output_;  // what libsoxr gave, in its carrier
  size_t outputFrames_ = 0;
};
