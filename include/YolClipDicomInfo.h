#pragma once
// The DICOM worklist data of one clip with its scheduled procedure steps.
// The content-package importer builds the same classes into its own clip
// objects and readers address the fields by slot, so the order of the
// methods is fixed. Every value is a text, stored as given.
//
// Threads: field getters and setters, the item list and the copies hold the object's re-entrant lock;
// a text getter's pointer stays valid until that field is set again, so a caller on another thread copies it at once.

#include "platform/com/Unknown.h"

// One item of the scheduled procedure step sequence. Setters store an empty
// text for null.
struct IYolClipDicomScheduledProcedureStepSequence : IUnknown {
  virtual LPCWSTR GetScheduledStationAETitle() = 0;
  [[nodiscard]] virtual HRESULT SetScheduledStationAETitle(LPCWSTR value) = 0;
  virtual LPCWSTR GetScheduledProcedureStepStartDate() = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepStartDate(LPCWSTR value) = 0;
  virtual LPCWSTR GetScheduledProcedureStepStartTime() = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepStartTime(LPCWSTR value) = 0;
  virtual LPCWSTR GetModality() = 0;
  [[nodiscard]] virtual HRESULT SetModality(LPCWSTR value) = 0;
  virtual LPCWSTR GetScheduledPerformingPhysicianName() = 0;
  [[nodiscard]] virtual HRESULT SetScheduledPerformingPhysicianName(LPCWSTR value) = 0;
  virtual LPCWSTR GetScheduledProcedureStepDescription() = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepDescription(LPCWSTR value) = 0;
  virtual LPCWSTR GetScheduledStationName() = 0;
  [[nodiscard]] virtual HRESULT SetScheduledStationName(LPCWSTR value) = 0;
  virtual LPCWSTR GetScheduledProcedureStepLocation() = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepLocation(LPCWSTR value) = 0;
  virtual LPCWSTR GetScheduledProcedureStepID() = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepID(LPCWSTR value) = 0;
  [[nodiscard]] virtual HRESULT Clone(IYolClipDicomScheduledProcedureStepSequence** copy) = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IYolClipDicomScheduledProcedureStepSequence* destination) = 0;

 protected:
  ~IYolClipDicomScheduledProcedureStepSequence() = default;
};
PLATFORM_INTERFACE_ID(IYolClipDicomScheduledProcedureStepSequence, "1C4CA40B-2105-45E8-BD2D-374A95F408B0");

struct IYolClipDicomInfo : IUnknown {
  virtual LONG GetScheduledProcedureStepSequenceCount() = 0;
  // The item with a reference for the caller; E_INVALIDARG past the end.
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepSequence(
      LONG index, IYolClipDicomScheduledProcedureStepSequence** item) = 0;
  // A new empty item, not yet listed.
  [[nodiscard]] virtual HRESULT CreateScheduledProcedureStepSequence(
      IYolClipDicomScheduledProcedureStepSequence** item) = 0;
  // Appends the item and holds a reference to it; the same item may be listed twice.
  [[nodiscard]] virtual HRESULT AddScheduledProcedureStepSequence(
      IYolClipDicomScheduledProcedureStepSequence* item) = 0;
  // Removes the first entry that is this very object: S_OK, or S_FALSE when it is not listed.
  [[nodiscard]] virtual HRESULT RemoveScheduledProcedureStepSequence(
      IYolClipDicomScheduledProcedureStepSequence* item) = 0;
  // Setters store an empty text for null.
  virtual LPCWSTR GetRequestedProcedureID() = 0;
  [[nodiscard]] virtual HRESULT SetRequestedProcedureID(LPCWSTR value) = 0;
  virtual LPCWSTR GetRequestedProcedureDescription() = 0;
  [[nodiscard]] virtual HRESULT SetRequestedProcedureDescription(LPCWSTR value) = 0;
  virtual LPCWSTR GetStudyInstanceUID() = 0;
  [[nodiscard]] virtual HRESULT SetStudyInstanceUID(LPCWSTR value) = 0;
  virtual LPCWSTR GetAccessionNumber() = 0;
  [[nodiscard]] virtual HRESULT SetAccessionNumber(LPCWSTR value) = 0;
  virtual LPCWSTR GetRequestingPhysician() = 0;
  [[nodiscard]] virtual HRESULT SetRequestingPhysician(LPCWSTR value) = 0;
  virtual LPCWSTR GetReferringPhysicianName() = 0;
  [[nodiscard]] virtual HRESULT SetReferringPhysicianName(LPCWSTR value) = 0;
  virtual LPCWSTR GetPatientName() = 0;
  [[nodiscard]] virtual HRESULT SetPatientName(LPCWSTR value) = 0;
  virtual LPCWSTR GetPatientID() = 0;
  [[nodiscard]] virtual HRESULT SetPatientID(LPCWSTR value) = 0;
  virtual LPCWSTR GetPatientBirthDate() = 0;
  [[nodiscard]] virtual HRESULT SetPatientBirthDate(LPCWSTR value) = 0;
  virtual LPCWSTR GetPatientSex() = 0;
  [[nodiscard]] virtual HRESULT SetPatientSex(LPCWSTR value) = 0;
  virtual LPCWSTR GetPatientWeight() = 0;
  [[nodiscard]] virtual HRESULT SetPatientWeight(LPCWSTR value) = 0;
  virtual LPCWSTR GetPatientState() = 0;
  [[nodiscard]] virtual HRESULT SetPatientState(LPCWSTR value) = 0;
  virtual LPCWSTR GetPregnancyStatus() = 0;
  [[nodiscard]] virtual HRESULT SetPregnancyStatus(LPCWSTR value) = 0;
  virtual LPCWSTR GetMedicalAlerts() = 0;
  [[nodiscard]] virtual HRESULT SetMedicalAlerts(LPCWSTR value) = 0;
  virtual LPCWSTR GetAllergies() = 0;
  [[nodiscard]] virtual HRESULT SetAllergies(LPCWSTR value) = 0;
  virtual LPCWSTR GetSpecialNeeds() = 0;
  [[nodiscard]] virtual HRESULT SetSpecialNeeds(LPCWSTR value) = 0;
  // A new object made by the factory with this object's values and copies of its items.
  [[nodiscard]] virtual HRESULT Clone(IYolClipDicomInfo** copy) = 0;
  // Writes the fields through the destination's setters and appends copies
  // of the items behind the destination's own, as one snapshot of this object.
  [[nodiscard]] virtual HRESULT CopyTo(IYolClipDicomInfo* destination) = 0;

 protected:
  ~IYolClipDicomInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipDicomInfo, "6B0F9A43-0D34-4EBC-857F-12B557EC1847");
