#pragma once

#include "HdpContentMovie.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CAudio final : public CHdpObject<IHdpAudio> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpAudio** out) noexcept;

  HRESULT GetFormat(LPCWSTR* format) noexcept override;
  HRESULT SetFormat(LPCWSTR format) noexcept override;
  HRESULT GetBitRate(LONG* rate) noexcept override;
  HRESULT SetBitRate(LONG rate) noexcept override;
  HRESULT GetChannelNum(LONG* channels) noexcept override;
  HRESULT SetChannelNum(LONG channels) noexcept override;
  HRESULT GetSamplingBit(LONG* bits) noexcept override;
  HRESULT SetSamplingBit(LONG bits) noexcept override;
  HRESULT GetSamplingRate(LONG* rate) noexcept override;
  HRESULT SetSamplingRate(LONG rate) noexcept override;

 private:
  HdpText format_;
  /* An optional starts empty, which keeps a number that was never set apart from one that was set
     to 0. */
  std::optional<LONG> bitRate_;
  std::optional<LONG> channelNum_;
  std::optional<LONG> samplingBit_;
  std::optional<LONG> samplingRate_;
};
