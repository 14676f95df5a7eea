/*
 * Declares the interfaces for patient data, held in two separate forms. The medical information
 * uses typed values where it can, such as a number for the sex and a SYSTEMTIME for the birth
 * date, and carries its own lists of names and remarks. The worklist entry keeps its attributes as
 * text and owns a list of scheduled steps, which are created detached, filled in and then added.
 * Some facts, such as the patient's name and ID, have a place in both forms, and a caller
 * addresses each through its own interface.
 */
#pragma once
// Patient data of the additional information block: the medical
// information and the DICOM worklist entry with its scheduled steps. Every
// value is plain in memory.
//
// Threads: no locks; one thread at a time works on one document's model, different documents' models at once.

#include "HdpContent.h"

// The order of the methods is the order of the vtable. Inserting, removing or moving one breaks
// clients built against the old layout, so an addition belongs in a further interface with its own
// id.
struct IHdpMedicalInfo : IUnknown {
  // Check the result before using the pointer: while the text is unset the call fails with E_FAIL
  // and leaves id unwritten. An empty text, by contrast, is a value and succeeds.
  [[nodiscard]] virtual HRESULT GetPatientID(LPCWSTR* id) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientID(LPCWSTR id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPatientNameKana(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientNameKana(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPatientName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientName(LPCWSTR name) noexcept = 0;
  // 1 male, 2 female, 3 other, anything else unknown; null unsets it.
  [[nodiscard]] virtual HRESULT GetSex(LONG* sex) noexcept = 0;
  // Taken by pointer so that null can mean unset. A pointer to 0 stores a value instead: GetSex
  // then succeeds and gives 0, which counts as unknown.
  virtual HRESULT SetSex(const LONG* sex) noexcept = 0;
  // A SYSTEMTIME here but a text in IHdpDicomInfo, so carrying a birth date from one to the other
  // needs a conversion.
  [[nodiscard]] virtual HRESULT GetDateOfBirth(SYSTEMTIME* date) noexcept = 0;
  virtual HRESULT SetDateOfBirth(const SYSTEMTIME* date) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetDepartment(LPCWSTR* department) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetDepartment(LPCWSTR department) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetOrderID(LPCWSTR* id) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOrderID(LPCWSTR id) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetDiseaseName(LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetDiseaseName(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSurgicalItem(LPCWSTR* item) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSurgicalItem(LPCWSTR item) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSurgicalSite(LPCWSTR* site) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSurgicalSite(LPCWSTR site) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetOperativeProcedure(LPCWSTR* procedure) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOperativeProcedure(LPCWSTR procedure) noexcept = 0;
  // Text lists: a text pointer stays valid until the list next changes; Set
  // with null removes the entry; Add refuses null with E_POINTER.
  virtual LONG GetOperatingSurgeonCount() noexcept = 0;
  // Copy the text before changing the list, even when the change concerns a different entry.
  [[nodiscard]] virtual HRESULT GetOperatingSurgeon(LONG position, LPCWSTR* name) noexcept = 0;
  // Removing an entry lowers the count and moves up those behind it: with three names, a null at
  // position 1 brings the third name to position 1. A loop that removes entries should therefore
  // run from the last position down.
  [[nodiscard]] virtual HRESULT SetOperatingSurgeon(LONG position, LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddOperatingSurgeon(LPCWSTR name) noexcept = 0;
  virtual LONG GetAnesthesiologistCount() noexcept = 0;
  // A list of its own, with positions and a count that are independent of the surgeons' list.
  [[nodiscard]] virtual HRESULT GetAnesthesiologist(LONG position, LPCWSTR* name) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAnesthesiologist(LONG position, LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddAnesthesiologist(LPCWSTR name) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetOperationRoom(LPCWSTR* room) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOperationRoom(LPCWSTR room) noexcept = 0;
  // The same as IHdpCommonRemark on the object's own remark list.
  virtual LONG GetRemarkCount() noexcept = 0;
  // The position counts records, while the index is a number stored in the record. With two
  // records indexed 5 and 9, position 1 gives index 9.
  [[nodiscard]] virtual HRESULT GetRemark(LONG position, LONG* index, LPCWSTR* name, LPCWSTR* value) noexcept = 0;
  // A null value removes the record; to keep it with nothing in it, pass an empty text.
  [[nodiscard]] virtual HRESULT SetRemark(LONG position, LONG index, LPCWSTR name, LPCWSTR value) noexcept = 0;
  // Appends even when a record with this index already exists, so adding twice under index 5
  // leaves two records.
  [[nodiscard]] virtual HRESULT AddRemark(LONG index, LPCWSTR name, LPCWSTR value) noexcept = 0;

 protected:
  // Not reachable for callers: objects are reference counted and are let go with Release, not
  // delete.
  ~IHdpMedicalInfo() = default;
};
PLATFORM_INTERFACE_ID(IHdpMedicalInfo, "B0F05DA1-FA7F-4D5E-A7B4-625152E98A8C");

// One item of the DICOM Scheduled Procedure Step Sequence; each attribute
// is a text as received.
struct IHdpDicomScheduledProcedureStepSequence : IUnknown {
  // The index is always set.
  [[nodiscard]] virtual HRESULT GetIndex(LONG* index) noexcept = 0;
  // CreateScheduledProcedureStepSequence has already given the step an index from the owner's
  // counter; this replaces it. It is the step's own number and doesn't move the step within the
  // list.
  virtual HRESULT SetIndex(LONG index) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetScheduledStationAETitle(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledStationAETitle(LPCWSTR value) noexcept = 0;
  // The start date and the start time are two separate texts. Either can be set while the other is
  // unset, so a caller that combines them has to check both results.
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepStartDate(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepStartDate(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepStartTime(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepStartTime(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetModality(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetModality(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetScheduledPerformingPhysicianName(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledPerformingPhysicianName(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepDescription(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepDescription(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetScheduledStationName(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledStationName(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepLocation(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepLocation(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepID(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetScheduledProcedureStepID(LPCWSTR value) noexcept = 0;

 protected:
  ~IHdpDicomScheduledProcedureStepSequence() = default;
};
PLATFORM_INTERFACE_ID(IHdpDicomScheduledProcedureStepSequence, "5E961FC8-ED9B-4E74-B4CE-9B97C27AA14A");

// The DICOM worklist entry of the recording. Each attribute is a text as
// received: birth date, sex and weight are not checked.
struct IHdpDicomInfo : IUnknown {
  virtual LONG GetScheduledProcedureStepSequenceCount() noexcept = 0;
  // The index here is the position in the list, from 0 to the count less one, and not the value
  // that the step's GetIndex returns. The two can differ once a step has been removed or
  // renumbered.
  [[nodiscard]] virtual HRESULT GetScheduledProcedureStepSequence(
      LONG index, IHdpDicomScheduledProcedureStepSequence** step) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateScheduledProcedureStepSequence(
      IHdpDicomScheduledProcedureStepSequence** step) noexcept = 0;
  // The list takes its own reference, so the caller still releases the one it got from the create
  // call. Adding the same step again lists it twice.
  [[nodiscard]] virtual HRESULT AddScheduledProcedureStepSequence(
      IHdpDicomScheduledProcedureStepSequence* step) noexcept = 0;
  // S_FALSE, given when the step isn't in the list, still passes a SUCCEEDED test; compare with
  // S_OK to learn whether something was removed.
  [[nodiscard]] virtual HRESULT RemoveScheduledProcedureStepSequence(
      IHdpDicomScheduledProcedureStepSequence* step) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetRequestedProcedureID(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRequestedProcedureID(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetRequestedProcedureDescription(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRequestedProcedureDescription(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetStudyInstanceUID(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetStudyInstanceUID(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAccessionNumber(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAccessionNumber(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetRequestingPhysician(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRequestingPhysician(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetReferringPhysicianName(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetReferringPhysicianName(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPatientName(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientName(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPatientID(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientID(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPatientBirthDate(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientBirthDate(LPCWSTR value) noexcept = 0;
  // A text, whereas IHdpMedicalInfo takes a number from 1 to 3 for the known cases, so copying
  // between the two needs a translation.
  [[nodiscard]] virtual HRESULT GetPatientSex(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientSex(LPCWSTR value) noexcept = 0;
  // Not checked on the way in, so a caller that calculates with it must be ready for text that
  // isn't a number.
  [[nodiscard]] virtual HRESULT GetPatientWeight(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientWeight(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPatientState(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPatientState(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetPregnancyStatus(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPregnancyStatus(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMedicalAlerts(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMedicalAlerts(LPCWSTR value) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAllergies(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAllergies(LPCWSTR value) noexcept = 0;
  // As with the other texts here, unset and empty differ: null makes the getter fail with E_FAIL,
  // while an empty text is returned as a value.
  [[nodiscard]] virtual HRESULT GetSpecialNeeds(LPCWSTR* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSpecialNeeds(LPCWSTR value) noexcept = 0;

 protected:
  ~IHdpDicomInfo() = default;
};
PLATFORM_INTERFACE_ID(IHdpDicomInfo, "D6511265-17E9-43D5-A369-019EB95A9F27");
