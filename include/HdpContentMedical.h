#pragma once
// Patient data of the additional information block: the medical
// information and the DICOM worklist entry with its scheduled steps. Every
// value is plain in memory.
//
// Threads: no locks; one thread at a time works on one document's model, different documents' models at once.

#include "HdpContent.h"

struct IHdpMedicalInfo : IUnknown {
  [[nodiscard]] virtual HRESULT GetPatientID(LPCWSTR* id) = 0;
  [[nodiscard]] virtual HRESULT SetPatientID(LPCWSTR id) = 0;
  [[nodiscard]] virtual HRESULT GetPatientNameKana(LPCWSTR* name) = 0;
  [[nodiscard]] virtual HRESULT SetPatientNameKana(LPCWSTR name) = 0;
  [[nodiscard]] virtual HRESULT GetPatientName(LPCWSTR* name) = 0;
  [[nodiscard]] virtual HRESULT SetPatientName(LPCWSTR name) = 0;
  // 1 male, 2 female, 3 other, anything else unknown; null unsets it.
  [[nodiscard]] virtual HRESULT GetSex(LONG* sex) = 0;
  virtual HRESULT SetSex(const LONG* sex) = 0;
  [[nodiscard]] virtual HRESULT GetDateOfBirth(SYSTEMTIME* date) = 0;
  virtual HRESULT SetDateOfBirth(const SYSTEMTIME* date) = 0;
  [[nodiscard]] virtual HRESULT GetDepartment(LPCWSTR* department) = 0;
  [[nodiscard]] virtual HRESULT SetDepartment(LPCWSTR department) = 0;
  [[nodiscard]] virtual HRESULT GetOrderID(LPCWSTR* id) = 0;
  [[nodiscard]] virtual HRESULT SetOrderID(LPCWSTR id) = 0;
  [[nodiscard]] virtual HRESULT GetDiseaseName(LPCWSTR* name) = 0;
  [[nodiscard]] virtual HRESULT SetDiseaseName(LPCWSTR name) = 0;
  [[nodiscard]] virtual HRESULT GetSurgicalItem(LPCWSTR* item) = 0;
  [[nodiscard]] virtual HRESULT SetSurgicalItem(LPCWSTR item) = 0;
  [[nodiscard]] virtual HRESULT GetSurgicalSite(LPCWSTR* site) = 0;
  [[nodiscard]] virtual HRESULT SetSurgicalSite(LPCWSTR site) = 0;
  [[nodiscard]] virtual HRESULT GetOperativeProcedure(LPCWSTR* procedure) = 0;
  [[nodiscard]] virtual HRESULT SetOperativeProcedure(LPCWSTR procedure) = 0;
  // Text lists: a text pointer stays valid until the list next changes; Set
  // with null removes the entry; Add refuses null with E_POINTER.
  virtual LONG GetOperatingSurgeonCount() = 0;
  [[nodiscard]] virtual HRESULT GetOperatingSurgeon(LONG position, LPCWSTR* name) = 0;
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon(LONG position, LPCWSTR name) = 0;
  [[nodiscard]] virtual HRESULT AddOperatingSurgeon(LPCWSTR name) = 0;
  virtual LONG GetAnesthesiologistCount() = 0;
  [[nodiscard]] virtual HRESULT GetAnesthesiologist(LONG position, LPCWSTR* name) = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist(LONG position, LPCWSTR name) = 0;
  [[nodiscard]] virtual HRESULT AddAnesthesiologist(LPCWSTR name) = 0;
  [[nodiscard]] virtual HRESULT GetOperationRoom(LPCWSTR* room) = 0;
  [[nodiscard]] virtual HRESULT SetOperationRoom(LPCWSTR room) = 0;
  // The same as IHdpCommonRemark on the object's own remark list.
  virtual LONG GetRemarkCount() = 0;
  [[nodiscard]] virtual HRESULT GetRemark(LONG position, LONG* index, LPCWSTR* name, LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetRemark(LONG position, LONG index, LPCWSTR name, LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT AddRemark(LONG index, LPCWSTR name, LPCWSTR value) = 0;

 protected:
  ~IHdpMedicalInfo() = default;
};
PLATFORM_INTERFACE_ID(IHdpMedicalInfo, "B0F05DA1-FA7F-4D5E-A7B4-625152E98A8C");

// One item of the DICOM Scheduled Procedure Step Sequence; each attribute
// is a text as received.
struct IHdpDicomScheduledProcedureStepSequence : IUnknown {
  // The index is always set.
  [[nodiscard]] virtual HRESULT GetIndex(LONG* index) = 0;
  virtual HRESULT SetIndex(LONG index) = 0;
  [[nodiscard]] virtual HRESULT GetScheduledStationAETitle(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetScheduledStationAETitle(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepStartDate(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepStartDate(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepStartTime(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepStartTime(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetModality(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetModality(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetScheduledPerformingPhysicianName(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetScheduledPerformingPhysicianName(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepDescription(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepDescription(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetScheduledStationName(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetScheduledStationName(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepLocation(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepLocation(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepID(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepID(LPCWSTR value) = 0;

 protected:
  ~IHdpDicomScheduledProcedureStepSequence() = default;
};
PLATFORM_INTERFACE_ID(IHdpDicomScheduledProcedureStepSequence, "5E961FC8-ED9B-4E74-B4CE-9B97C27AA14A");

// The DICOM worklist entry of the recording. Each attribute is a text as
// received: birth date, sex and weight are not checked.
struct IHdpDicomInfo : IUnknown {
  virtual LONG GetScheduledProcedureStepSequenceCount() = 0;
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepSequence(LONG index,
                                                                  IHdpDicomScheduledProcedureStepSequence** step) = 0;
  [[nodiscard]] virtual HRESULT CreateScheduledProcedureStepSequence(
      IHdpDicomScheduledProcedureStepSequence** step) = 0;
  [[nodiscard]] virtual HRESULT AddScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) = 0;
  [[nodiscard]] virtual HRESULT RemoveScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) = 0;
  [[nodiscard]] virtual HRESULT GetRequestedProcedureID(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetRequestedProcedureID(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetRequestedProcedureDescription(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetRequestedProcedureDescription(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetStudyInstanceUID(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetStudyInstanceUID(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetAccessionNumber(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetAccessionNumber(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetRequestingPhysician(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetRequestingPhysician(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetReferringPhysicianName(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetReferringPhysicianName(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetPatientName(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetPatientName(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetPatientID(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetPatientID(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetPatientBirthDate(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetPatientBirthDate(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetPatientSex(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetPatientSex(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetPatientWeight(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetPatientWeight(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetPatientState(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetPatientState(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetPregnancyStatus(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetPregnancyStatus(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetMedicalAlerts(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetMedicalAlerts(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetAllergies(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetAllergies(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT GetSpecialNeeds(LPCWSTR* value) = 0;
  [[nodiscard]] virtual HRESULT SetSpecialNeeds(LPCWSTR value) = 0;

 protected:
  ~IHdpDicomInfo() = default;
};
PLATFORM_INTERFACE_ID(IHdpDicomInfo, "D6511265-17E9-43D5-A369-019EB95A9F27");
