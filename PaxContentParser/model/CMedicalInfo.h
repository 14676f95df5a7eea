#pragma once

#include "HdpContentMedical.h"
#include "PaxContentParser/model/CHdpRemarkHolder.h"
#include "PaxContentParser/model/CHdpTextList.h"
#include "PaxContentParser/model/HdpValue.h"

class CMedicalInfo final : public CHdpRemarkHolder<IHdpMedicalInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpMedicalInfo** out) noexcept;

  HRESULT GetPatientID(LPCWSTR* id) noexcept override;
  HRESULT SetPatientID(LPCWSTR id) noexcept override;
  HRESULT GetPatientNameKana(LPCWSTR* name) noexcept override;
  HRESULT SetPatientNameKana(LPCWSTR name) noexcept override;
  HRESULT GetPatientName(LPCWSTR* name) noexcept override;
  HRESULT SetPatientName(LPCWSTR name) noexcept override;
  HRESULT GetSex(LONG* sex) noexcept override;
  HRESULT SetSex(const LONG* sex) noexcept override;
  HRESULT GetDateOfBirth(SYSTEMTIME* date) noexcept override;
  HRESULT SetDateOfBirth(const SYSTEMTIME* date) noexcept override;
  HRESULT GetDepartment(LPCWSTR* department) noexcept override;
  HRESULT SetDepartment(LPCWSTR department) noexcept override;
  HRESULT GetOrderID(LPCWSTR* id) noexcept override;
  HRESULT SetOrderID(LPCWSTR id) noexcept override;
  HRESULT GetDiseaseName(LPCWSTR* name) noexcept override;
  HRESULT SetDiseaseName(LPCWSTR name) noexcept override;
  HRESULT GetSurgicalItem(LPCWSTR* item) noexcept override;
  HRESULT SetSurgicalItem(LPCWSTR item) noexcept override;
  HRESULT GetSurgicalSite(LPCWSTR* site) noexcept override;
  HRESULT SetSurgicalSite(LPCWSTR site) noexcept override;
  HRESULT GetOperativeProcedure(LPCWSTR* procedure) noexcept override;
  HRESULT SetOperativeProcedure(LPCWSTR procedure) noexcept override;
  LONG GetOperatingSurgeonCount() noexcept override;
  HRESULT GetOperatingSurgeon(LONG position, LPCWSTR* name) noexcept override;
  HRESULT SetOperatingSurgeon(LONG position, LPCWSTR name) noexcept override;
  HRESULT AddOperatingSurgeon(LPCWSTR name) noexcept override;
  LONG GetAnesthesiologistCount() noexcept override;
  HRESULT GetAnesthesiologist(LONG position, LPCWSTR* name) noexcept override;
  HRESULT SetAnesthesiologist(LONG position, LPCWSTR name) noexcept override;
  HRESULT AddAnesthesiologist(LPCWSTR name) noexcept override;
  HRESULT GetOperationRoom(LPCWSTR* room) noexcept override;
  HRESULT SetOperationRoom(LPCWSTR room) noexcept override;
  LONG GetRemarkCount() noexcept override;
  HRESULT GetRemark(LONG position, LONG* index, LPCWSTR* name, LPCWSTR* value) noexcept override;
  HRESULT SetRemark(LONG position, LONG index, LPCWSTR name, LPCWSTR value) noexcept override;
  HRESULT AddRemark(LONG index, LPCWSTR name, LPCWSTR value) noexcept override;

 private:
  HdpText patientId_;
  HdpText patientNameKana_;
  HdpText patientName_;
  /* Empty until set, so "not given" needs no reserved number. */
  std::optional<LONG> sex_;
  /* Optional as a whole: year, month and day cannot be set one by one. */
  std::optional<SYSTEMTIME> dateOfBirth_;
  HdpText department_;
  HdpText orderId_;
  HdpText diseaseName_;
  HdpText surgicalItem_;
  HdpText surgicalSite_;
  HdpText operativeProcedure_;
  /* Keeps the order of adding. A position stands for the same name until that name is replaced or
     one at or before it is removed. */
  CHdpTextList operatingSurgeons_;
  CHdpTextList anesthesiologists_;
  HdpText operationRoom_;
};
