/*
 * Ties a replaceable audio buffer to its format, user data and channel levels, behind two
 * interfaces of one object.
 */
#pragma once

#include <vector>

#include "RovaAudio.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CRovaAudioFrame final : public platform::ComObject<IRovaAudioFrame, IRovaAudioFrame2> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaAudioFrame** out, IRovaAudioInfo* format, IRovaLogger* logger);

  CRovaAudioFrame(IRovaAudioInfo* format, IRovaLogger* logger);

  INT GetDataLength() noexcept override;
  BYTE* GetDataPointer() noexcept override;
  INT GetSampleCount() noexcept override;
  HRESULT SetSampleCount(INT sampleCount) noexcept override;
  HRESULT GetUserData(IRovaUserData** out) noexcept override;
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  HRESULT ExchangeBuffer(IRovaBuffer* replacement, IRovaBuffer** old) noexcept override;
  HRESULT GetBuffer(IRovaBuffer** out) noexcept override;

  HRESULT GetChannelLevel(INT channel, double* level) noexcept override;
  HRESULT UpdateChannelLevels() noexcept override;

 private:
  // Does the creation steps that can fail, which the constructor could not report as an HRESULT.
  // Create runs it, and the other methods rely on its results.
  [[nodiscard]] HRESULT Initialize();
  void ResetLevels(INT channels);
  // UpdateChannelLevels without its exception boundary.
  [[nodiscard]] HRESULT MeasureChannelLevels();

  CRovaLog log_;
  platform::ComPtr<IRovaAudioInfo> format_;
  // Null after an exchange for a null buffer, so each use checks it first.
  platform::ComPtr<IRovaBuffer> storage_;
  platform::ComPtr<IRovaUserData> userData_;
  // One entry per channel in decibels relative to full scale, as of the last measurement.
  std::vector<double> levels_;
};
