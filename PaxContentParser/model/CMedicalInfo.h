#pragma once

#include "HdpContentMedical.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/CHdpTextList.h"
#include "PaxContentParser/model/HdpValue.h"

class CMedicalInfo final : public CHdpRemarkHolder<IHdpMedicalInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpMedicalInfo** out);

  HRESULT GetPatientID(LPCWSTR* id) override;
  HRESULT SetPatientID(LPCWSTR id) override;
  HRESULT GetPatientNameKana(LPCWSTR* name) override;
  HRESULT SetPatientNameKana(LPCWSTR name) override;
  HRESULT GetPatientName(LPCWSTR* name) override;
  HRESULT SetPatientName(LPCWSTR name) override;
  HRESULT GetSex(LONG* sex) override;
  HRESULT SetSex(const LONG* sex) override;
  HRESULT GetDateOfBirth(SYSTEMTIME* date) override;
  HRESULT SetDateOfBirth(const SYSTEMTIME* date) override;
  HRESULT GetDepartment(LPCWSTR* department) override;
  HRESULT SetDepartment(LPCWSTR department) override;
  HRESULT GetOrderID(LPCWSTR* id) override;
  HRESULT SetOrderID(LPCWSTR id) override;
  HRESULT GetDiseaseName(LPCWSTR* name) override;
  HRESULT SetDiseaseName(LPCWSTR name) override;
  HRESULT GetSurgicalItem(LPCWSTR* item) override;
  HRESULT SetSurgicalItem(LPCWSTR item) override;
  HRESULT GetSurgicalSite(LPCWSTR* site) override;
  HRESULT SetSurgicalSite(LPCWSTR site) override;
  HRESULT GetOperativeProcedure(LPCWSTR* procedure) override;
  HRESULT SetOperativeProcedure(LPCWSTR procedure) override;
  LONG GetOperatingSurgeonCount() override;
  HRESULT GetOperatingSurgeon(LONG position, LPCWSTR* name) override;
  HRESULT SetOperatingSurgeon(LONG position, LPCWSTR name) override;
  HRESULT AddOperatingSurgeon(LPCWSTR name) override;
  LONG GetAnesthesiologistCount() override;
  HRESULT GetAnesthesiologist(LONG position, LPCWSTR* name) override;
  HRESULT SetAnesthesiologist(LONG position, LPCWSTR name) override;
  HRESULT AddAnesthesiologist(LPCWSTR name) override;
  HRESULT GetOperationRoom(LPCWSTR* room) override;
  HRESULT SetOperationRoom(LPCWSTR room) override;
  LONG GetRemarkCount() override;
  HRESULT GetRemark(LONG position, LONG* index, LPCWSTR* name, LPCWSTR* value) override;
  HRESULT SetRemark(LONG position, LONG index, LPCWSTR name, LPCWSTR value) override;
  HRESULT AddRemark(LONG index, LPCWSTR name, LPCWSTR value) override;

 private:
  HdpText patientId_;
  HdpText patientNameKana_;
  HdpText patientName_;
  std::optional<LONG> sex_;
  std::optional<SYSTEMTIME> dateOfBirth_;
  HdpText department_;
  HdpText orderId_;
  HdpText diseaseName_;
  HdpText surgicalItem_;
  HdpText surgicalSite_;
  HdpText operativeProcedure_;
  CHdpTextList operatingSurgeons_;
  CHdpTextList anesthesiologists_;
  HdpText operationRoom_;
};
