#pragma once

#include "HdpContent.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CUpdateInfo final : public CHdpObject<IHdpUpdateInfo, IHdpUpdateInfo2> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpUpdateInfo** out) noexcept;

  HRESULT GetTime(SYSTEMTIME* time) noexcept override;
  HRESULT SetTime(const SYSTEMTIME* time) noexcept override;
  HRESULT GetModifierName(LPCWSTR* name) noexcept override;
  HRESULT SetModifierName(LPCWSTR name) noexcept override;
  HRESULT GetModifierVersion(LPCWSTR* version) noexcept override;
  HRESULT SetModifierVersion(LPCWSTR version) noexcept override;
  HRESULT GetNote(LPCWSTR* note) noexcept override;
  HRESULT SetNote(LPCWSTR note) noexcept override;

  HRESULT GetTimeUTC(SYSTEMTIME* time) noexcept override;
  HRESULT SetTimeUTC(const SYSTEMTIME* time) noexcept override;

 private:
  /* Unset and independent of timeUtc_; a SYSTEMTIME of all zeros would still count as set. */
  std::optional<SYSTEMTIME> time_;
  std::optional<SYSTEMTIME> timeUtc_;
  HdpText modifierName_;
  HdpText modifierVersion_;
  HdpText note_;
};
