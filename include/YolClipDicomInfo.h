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
  virtual LPCWSTR GetScheduledStationAETitle() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledStationAETitle(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetScheduledProcedureStepStartDate() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepStartDate(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetScheduledProcedureStepStartTime() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepStartTime(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetModality() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetModality(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetScheduledPerformingPhysicianName() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledPerformingPhysicianName(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetScheduledProcedureStepDescription() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepDescription(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetScheduledStationName() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledStationName(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetScheduledProcedureStepLocation() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepLocation(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetScheduledProcedureStepID() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepID(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IYolClipDicomScheduledProcedureStepSequence** copy) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IYolClipDicomScheduledProcedureStepSequence* destination) noexcept = 0;

 protected:
  ~IYolClipDicomScheduledProcedureStepSequence() = default;
};
PLATFORM_INTERFACE_ID(IYolClipDicomScheduledProcedureStepSequence, "1C4CA40B-2105-45E8-BD2D-374A95F408B0");

struct IYolClipDicomInfo : IUnknown {
  virtual LONG GetScheduledProcedureStepSequenceCount() noexcept = 0;
  // The item with a reference for the caller; E_INVALIDARG past the end.
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepSequence(
      LONG index, IYolClipDicomScheduledProcedureStepSequence** item) noexcept = 0;
  // A new empty item, not yet listed.
  [[nodiscard]] virtual HRESULT CreateScheduledProcedureStepSequence(
      IYolClipDicomScheduledProcedureStepSequence** item) noexcept = 0;
  // Appends the item and holds a reference to it; the same item may be listed twice.
  [[nodiscard]] virtual HRESULT AddScheduledProcedureStepSequence(
      IYolClipDicomScheduledProcedureStepSequence* item) noexcept = 0;
  // Removes the first entry that is this very object: S_OK, or S_FALSE when it is not listed.
  [[nodiscard]] virtual HRESULT RemoveScheduledProcedureStepSequence(
      IYolClipDicomScheduledProcedureStepSequence* item) noexcept = 0;
  // Setters store an empty text for null.
  virtual LPCWSTR GetRequestedProcedureID() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRequestedProcedureID(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetRequestedProcedureDescription() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRequestedProcedureDescription(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetStudyInstanceUID() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetStudyInstanceUID(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetAccessionNumber() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAccessionNumber(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetRequestingPhysician() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRequestingPhysician(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetReferringPhysicianName() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetReferringPhysicianName(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetPatientName() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientName(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetPatientID() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientID(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetPatientBirthDate() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientBirthDate(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetPatientSex() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientSex(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetPatientWeight() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientWeight(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetPatientState() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientState(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetPregnancyStatus() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPregnancyStatus(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetMedicalAlerts() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMedicalAlerts(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetAllergies() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAllergies(LPCWSTR value) noexcept = 0;
  virtual LPCWSTR GetSpecialNeeds() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSpecialNeeds(LPCWSTR value) noexcept = 0;
  // A new object made by the factory with this object's values and copies of its items.
  [[nodiscard]] virtual HRESULT Clone(IYolClipDicomInfo** copy) noexcept = 0;
  // Writes the fields through the destination's setters and appends copies
  // of the items behind the destination's own, as one snapshot of this object.
  [[nodiscard]] virtual HRESULT CopyTo(IYolClipDicomInfo* destination) noexcept = 0;

 protected:
  ~IYolClipDicomInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipDicomInfo, "6B0F9A43-0D34-4EBC-857F-12B557EC1847");
