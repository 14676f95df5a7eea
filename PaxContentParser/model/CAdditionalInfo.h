#pragma once

#include "HdpContentAdditional.h"
#include "HdpContentMedical.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/CHdpSlot.h"

class CAdditionalInfo final : public CHdpObject<IHdpAdditionalInfo, IHdpAdditionalInfo2, IHdpAdditionalInfo3> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpAdditionalInfo** out) noexcept;

  HRESULT GetCommonInfo(IHdpCommonInfo** info) noexcept override;
  HRESULT CreateCommonInfo(IHdpCommonInfo** info) noexcept override;
  HRESULT SetCommonInfo(IHdpCommonInfo* info) noexcept override;
  HRESULT RemoveCommonInfo() noexcept override;
  HRESULT GetMedicalInfo(IHdpMedicalInfo** info) noexcept override;
  HRESULT CreateMedicalInfo(IHdpMedicalInfo** info) noexcept override;
  HRESULT SetMedicalInfo(IHdpMedicalInfo* info) noexcept override;
  HRESULT RemoveMedicalInfo() noexcept override;

  HRESULT GetEncryption(LONG* mode) noexcept override;
  HRESULT SetEncryption(LONG mode) noexcept override;

  HRESULT GetDicomInfo(IHdpDicomInfo** info) noexcept override;
  HRESULT CreateDicomInfo(IHdpDicomInfo** info) noexcept override;
  HRESULT SetDicomInfo(IHdpDicomInfo* info) noexcept override;
  HRESULT RemoveDicomInfo() noexcept override;

 private:
  /* A new object starts at 0, so saving demands no password until mode 2 is set. */
  LONG protectionMode_ = 0;
  CHdpSlot<IHdpCommonInfo> commonInfo_;
  CHdpSlot<IHdpMedicalInfo> medicalInfo_;
  CHdpSlot<IHdpDicomInfo> dicomInfo_;
};
