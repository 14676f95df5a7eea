/*
 * Sums bytes and samples over the AddSample calls and works out bits per second from the totals on
 * request, failing while the rate or the sample total is zero.
 */
#pragma once

#include "RovaAudio.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"

class CRovaAudioBitrateCalc final : public platform::ComObject<IRovaAudioBitrateCalc> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaAudioBitrateCalc** out, INT samplesPerSec, IRovaLogger* logger);

  CRovaAudioBitrateCalc(INT samplesPerSec, IRovaLogger* logger);

  HRESULT AddSample(INT bytes, INT samples) noexcept override;
  HRESULT GetBitrate(INT* nominal, INT* exact) noexcept override;

 private:
  CRovaLog log_;
  const INT samplesPerSec_;
  INT64 byteTotal_ = 0;
  INT64 sampleTotal_ = 0;
};
