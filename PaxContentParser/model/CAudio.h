#pragma once

#include "HdpContentMovie.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CAudio final : public CHdpObject<IHdpAudio> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpAudio** out);

  HRESULT GetFormat(LPCWSTR* format) override;
  HRESULT SetFormat(LPCWSTR format) override;
  HRESULT GetBitRate(LONG* rate) override;
  HRESULT SetBitRate(LONG rate) override;
  HRESULT GetChannelNum(LONG* channels) override;
  HRESULT SetChannelNum(LONG channels) override;
  HRESULT GetSamplingBit(LONG* bits) override;
  HRESULT SetSamplingBit(LONG bits) override;
  HRESULT GetSamplingRate(LONG* rate) override;
  HRESULT SetSamplingRate(LONG rate) override;

 private:
  HdpText format_;
  std::optional<LONG> bitRate_;
  std::optional<LONG> channelNum_;
  std::optional<LONG> samplingBit_;
  std::optional<LONG> samplingRate_;
};
