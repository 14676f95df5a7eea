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
  virtual LONG GetRecID() = 0;
  virtual HRESULT SetRecID(LONG id) = 0;
  virtual LPCWSTR GetPatientID() = 0;
  [[nodiscard]] virtual HRESULT SetPatientID(LPCWSTR value) = 0;
  virtual LPCWSTR GetPatientNameKana() = 0;
  [[nodiscard]] virtual HRESULT SetPatientNameKana(LPCWSTR value) = 0;
  virtual LPCWSTR GetPatientName() = 0;
  [[nodiscard]] virtual HRESULT SetPatientName(LPCWSTR value) = 0;
  // 1 male, 2 female, 3 other; any other value is stored and means nothing.
  virtual LONG GetSex() = 0;
  virtual HRESULT SetSex(LONG sex) = 0;
  // E_FAIL and nothing written while no date is set.
  [[nodiscard]] virtual HRESULT GetDateOfBirth(SYSTEMTIME* date) = 0;
  [[nodiscard]] virtual HRESULT SetDateOfBirth(const SYSTEMTIME* date) = 0;
  virtual LPCWSTR GetDepartment() = 0;
  [[nodiscard]] virtual HRESULT SetDepartment(LPCWSTR value) = 0;
  virtual LPCWSTR GetOrderID() = 0;
  [[nodiscard]] virtual HRESULT SetOrderID(LPCWSTR value) = 0;
  virtual LPCWSTR GetDiseaseName() = 0;
  [[nodiscard]] virtual HRESULT SetDiseaseName(LPCWSTR value) = 0;
  virtual LPCWSTR GetSurgicalItem() = 0;
  [[nodiscard]] virtual HRESULT SetSurgicalItem(LPCWSTR value) = 0;
  virtual LPCWSTR GetSurgicalSite() = 0;
  [[nodiscard]] virtual HRESULT SetSurgicalSite(LPCWSTR value) = 0;
  virtual LPCWSTR GetOperativeProcedure() = 0;
  [[nodiscard]] virtual HRESULT SetOperativeProcedure(LPCWSTR value) = 0;
  virtual LPCWSTR GetOperatingSurgeon1() = 0;
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon1(LPCWSTR value) = 0;
  virtual LPCWSTR GetOperatingSurgeon2() = 0;
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon2(LPCWSTR value) = 0;
  virtual LPCWSTR GetOperatingSurgeon3() = 0;
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon3(LPCWSTR value) = 0;
  virtual LPCWSTR GetOperatingSurgeon4() = 0;
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon4(LPCWSTR value) = 0;
  virtual LPCWSTR GetOperatingSurgeon5() = 0;
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon5(LPCWSTR value) = 0;
  virtual LPCWSTR GetAnesthesiologist1() = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist1(LPCWSTR value) = 0;
  virtual LPCWSTR GetAnesthesiologist2() = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist2(LPCWSTR value) = 0;
  virtual LPCWSTR GetAnesthesiologist3() = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist3(LPCWSTR value) = 0;
  virtual LPCWSTR GetAnesthesiologist4() = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist4(LPCWSTR value) = 0;
  virtual LPCWSTR GetAnesthesiologist5() = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist5(LPCWSTR value) = 0;
  virtual LPCWSTR GetOperationRoom() = 0;
  [[nodiscard]] virtual HRESULT SetOperationRoom(LPCWSTR value) = 0;
  virtual LPCWSTR GetRemark1() = 0;
  [[nodiscard]] virtual HRESULT SetRemark1(LPCWSTR value) = 0;
  virtual LPCWSTR GetRemark2() = 0;
  [[nodiscard]] virtual HRESULT SetRemark2(LPCWSTR value) = 0;
  virtual LPCWSTR GetRemark3() = 0;
  [[nodiscard]] virtual HRESULT SetRemark3(LPCWSTR value) = 0;
  virtual LPCWSTR GetRemark4() = 0;
  [[nodiscard]] virtual HRESULT SetRemark4(LPCWSTR value) = 0;
  virtual LPCWSTR GetRemark5() = 0;
  [[nodiscard]] virtual HRESULT SetRemark5(LPCWSTR value) = 0;
  // A new object made by the factory with this object's values.
  [[nodiscard]] virtual HRESULT Clone(IYolClipMedicalInfo** copy) = 0;
  // Writes every value through the destination's setters as one snapshot of
  // this object; the destination keeps its date of birth when this object
  // has none.
  [[nodiscard]] virtual HRESULT CopyTo(IYolClipMedicalInfo* destination) = 0;

 protected:
  ~IYolClipMedicalInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipMedicalInfo, "86B9F0B0-D06F-40A2-B7E3-17209BBC9944");
