#pragma once
// The patient and operation data of one clip. Importer plug-ins implement
// the interface with their own classes and several components address the
// fields by slot, so the order of the methods is fixed.
//
// Threads: every method but the RecID pair holds the object's re-entrant lock; a text getter's
// pointer stays valid until that field is set again, so a caller on another thread copies it at once.

#include "platform/com/Unknown.h"
#include "platform/win/Records.h"

struct IYolClipMedicalInfo : IUnknown {
  // Text setters store an empty text for null.
  virtual LONG GetRecID() noexcept = 0;
  virtual HRESULT SetRecID(LONG id) noexcept = 0;
  virtual LPCWSTR GetPatientID() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientID(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetPatientNameKana() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientNameKana(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetPatientName() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientName(LPCWSTR value) noexcept = 0;
  // 1 male, 2 female, 3 other; any other value is stored and means nothing.
  virtual LONG GetSex() noexcept = 0;
  virtual HRESULT SetSex(LONG sex) noexcept = 0;
  // E_FAIL and nothing written while no date is set.
  [[nodiscard]] virtual HRESULT GetDateOfBirth(SYSTEMTIME* date) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetDateOfBirth(const SYSTEMTIME* date) noexcept = 0;
  virtual LPCWSTR GetDepartment() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetDepartment(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetOrderID() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOrderID(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetDiseaseName() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetDiseaseName(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetSurgicalItem() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSurgicalItem(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetSurgicalSite() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSurgicalSite(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetOperativeProcedure() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOperativeProcedure(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetOperatingSurgeon1() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon1(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetOperatingSurgeon2() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon2(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetOperatingSurgeon3() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon3(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetOperatingSurgeon4() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon4(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetOperatingSurgeon5() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon5(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetAnesthesiologist1() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist1(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetAnesthesiologist2() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist2(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetAnesthesiologist3() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist3(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetAnesthesiologist4() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist4(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetAnesthesiologist5() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist5(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetOperationRoom() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOperationRoom(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetRemark1() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRemark1(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetRemark2() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRemark2(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetRemark3() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRemark3(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetRemark4() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRemark4(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetRemark5() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRemark5(LPCWSTR value) noexcept = 0;
  // A new object made by the factory with this object's values.
  [[nodiscard]] virtual HRESULT Clone(IYolClipMedicalInfo** copy) noexcept = 0;
  // Writes every value through the destination's setters as one snapshot of
  // this object; the destination keeps its date of birth when this object
  // has none.
  [[nodiscard]] virtual HRESULT CopyTo(IYolClipMedicalInfo* destination) noexcept = 0;

 protected:
  ~IYolClipMedicalInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipMedicalInfo, "86B9F0B0-D06F-40A2-B7E3-17209BBC9944");
