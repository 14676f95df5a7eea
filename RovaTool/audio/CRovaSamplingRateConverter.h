#pragma once

#include <vector>

#include "RovaSamplingRateConverter.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CRovaSamplingRateConverter final : public platform::ComObject<IRovaSamplingRateConverter> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaSamplingRateConverter** out, IRovaLogger* logger);

  explicit CRovaSamplingRateConverter(IRovaLogger* logger);

  HRESULT Convert(const void* source, INT channels, INT bytesPerSample, INT sourceFrames, void* destination,
                  INT destinationFrames) noexcept override;
  void Reset() noexcept override;

 private:
  // Frames 0-3 of the history hold the previous block's last four frames,
  // frames 4-7 the current block's first four.
  static constexpr INT kHistoryFrames = 8;

  void Resample(const BYTE* source, INT sourceFrames, BYTE* destination, INT destinationFrames, bool joined) const;
  void InterpolateFrame(const BYTE* const points[4], double x, BYTE* destination) const;

  // Kept for the converter's life; the converter logs nothing.
  platform::ComPtr<IRovaLogger> logger_;
  INT channels_ = 0;
  INT bytesPerSample_ = 0;
  std::vector<BYTE> history_;
};
