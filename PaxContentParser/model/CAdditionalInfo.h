#pragma once

#include "HdpContentAdditional.h"
#include "HdpContentMedical.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/CHdpSlot.h"

class CAdditionalInfo final : public CHdpObject<IHdpAdditionalInfo, IHdpAdditionalInfo2, IHdpAdditionalInfo3> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpAdditionalInfo** out);

  HRESULT GetCommonInfo(IHdpCommonInfo** info) override;
  HRESULT CreateCommonInfo(IHdpCommonInfo** info) override;
  HRESULT SetCommonInfo(IHdpCommonInfo* info) override;
  HRESULT RemoveCommonInfo() override;
  HRESULT GetMedicalInfo(IHdpMedicalInfo** info) override;
  HRESULT CreateMedicalInfo(IHdpMedicalInfo** info) override;
  HRESULT SetMedicalInfo(IHdpMedicalInfo* info) override;
  HRESULT RemoveMedicalInfo() override;

  HRESULT GetEncryption(LONG* mode) override;
  HRESULT SetEncryption(LONG mode) override;

  HRESULT GetDicomInfo(IHdpDicomInfo** info) override;
  HRESULT CreateDicomInfo(IHdpDicomInfo** info) override;
  HRESULT SetDicomInfo(IHdpDicomInfo* info) override;
  HRESULT RemoveDicomInfo() override;

 private:
  LONG protectionMode_ = 0;
  CHdpSlot<IHdpCommonInfo> commonInfo_;
  CHdpSlot<IHdpMedicalInfo> medicalInfo_;
  CHdpSlot<IHdpDicomInfo> dicomInfo_;
};
