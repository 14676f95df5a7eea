#pragma once

#include "HdpContent.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CUpdateInfo final : public CHdpObject<IHdpUpdateInfo, IHdpUpdateInfo2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpUpdateInfo** out);

  HRESULT GetTime(SYSTEMTIME* time) override;
  HRESULT SetTime(const SYSTEMTIME* time) override;
  HRESULT GetModifierName(LPCWSTR* name) override;
  HRESULT SetModifierName(LPCWSTR name) override;
  HRESULT GetModifierVersion(LPCWSTR* version) override;
  HRESULT SetModifierVersion(LPCWSTR version) override;
  HRESULT GetNote(LPCWSTR* note) override;
  HRESULT SetNote(LPCWSTR note) override;

  HRESULT GetTimeUTC(SYSTEMTIME* time) override;
  HRESULT SetTimeUTC(const SYSTEMTIME* time) override;

 private:
  std::optional<SYSTEMTIME> time_;
  std::optional<SYSTEMTIME> timeUtc_;
  HdpText modifierName_;
  HdpText modifierVersion_;
  HdpText note_;
};
