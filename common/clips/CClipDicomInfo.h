/*
 * Declares an object that holds DICOM texts and a list of procedure step items under one lock. The
 * named text methods are thin: they pass a Field value to Text() or SetText(), where locking and
 * null handling are done once for all of them. Clone() and CopyTo() work through the interface and
 * thus use the same getters and setters. A new text needs a Field value before Count, its two
 * methods, and a row in the copy table of the .cpp file.
 */
#pragma once
// A clip's DICOM worklist data behind IYolClipDicomInfo, made by
// CreateClipDicomInfo, with its list of scheduled procedure steps.

#include <array>
#include <string>
#include <vector>

#include "YolClipDicomInfo.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// The result must not be ignored, as it alone tells whether an object was made.
[[nodiscard]] HRESULT CreateClipDicomInfo(IYolClipDicomInfo** info) noexcept;

// Both the texts and the items can be read and changed from several threads, one call at a time. A
// sequence of calls, such as count and then get, is not one step: an item may be removed in
// between.
class CClipDicomInfo : public platform::ComObject<IYolClipDicomInfo> {
 public:
  // A new object has no items, and its texts are empty rather than null.
  CClipDicomInfo() = default;

  LONG GetScheduledProcedureStepSequenceCount() noexcept override;
  // Gives E_INVALIDARG for an index outside the list and then leaves *item unset.
  HRESULT GetScheduledProcedureStepSequence(LONG index,
                                            IYolClipDicomScheduledProcedureStepSequence** item) noexcept override;
  // Does not change this object; the item made has to be added in a call of its own.
  HRESULT CreateScheduledProcedureStepSequence(IYolClipDicomScheduledProcedureStepSequence** item) noexcept override;
  HRESULT AddScheduledProcedureStepSequence(IYolClipDicomScheduledProcedureStepSequence* item) noexcept override;
  // Takes out the first entry with this pointer and gives S_FALSE when there is none.
  HRESULT RemoveScheduledProcedureStepSequence(IYolClipDicomScheduledProcedureStepSequence* item) noexcept override;
  // This and the other text getters return a pointer into the object, good until the same text is
  // set again.
  LPCWSTR GetRequestedProcedureID() noexcept override { return Text(Field::RequestedProcedureID); }
  // This and the other setters take null as an empty text and store a copy of the characters.
  HRESULT SetRequestedProcedureID(LPCWSTR value) noexcept override {
    return SetText(Field::RequestedProcedureID, value);
  }
  LPCWSTR GetRequestedProcedureDescription() noexcept override { return Text(Field::RequestedProcedureDescription); }
  HRESULT SetRequestedProcedureDescription(LPCWSTR value) noexcept override {
    return SetText(Field::RequestedProcedureDescription, value);
  }
  LPCWSTR GetStudyInstanceUID() noexcept override { return Text(Field::StudyInstanceUID); }
  HRESULT SetStudyInstanceUID(LPCWSTR value) noexcept override { return SetText(Field::StudyInstanceUID, value); }
  LPCWSTR GetAccessionNumber() noexcept override { return Text(Field::AccessionNumber); }
  HRESULT SetAccessionNumber(LPCWSTR value) noexcept override { return SetText(Field::AccessionNumber, value); }
  LPCWSTR GetRequestingPhysician() noexcept override { return Text(Field::RequestingPhysician); }
  HRESULT SetRequestingPhysician(LPCWSTR value) noexcept override { return SetText(Field::RequestingPhysician, value); }
  LPCWSTR GetReferringPhysicianName() noexcept override { return Text(Field::ReferringPhysicianName); }
  HRESULT SetReferringPhysicianName(LPCWSTR value) noexcept override {
    return SetText(Field::ReferringPhysicianName, value);
  }
  LPCWSTR GetPatientName() noexcept override { return Text(Field::PatientName); }
  HRESULT SetPatientName(LPCWSTR value) noexcept override { return SetText(Field::PatientName, value); }
  LPCWSTR GetPatientID() noexcept override { return Text(Field::PatientID); }
  HRESULT SetPatientID(LPCWSTR value) noexcept override { return SetText(Field::PatientID, value); }
  LPCWSTR GetPatientBirthDate() noexcept override { return Text(Field::PatientBirthDate); }
  HRESULT SetPatientBirthDate(LPCWSTR value) noexcept override { return SetText(Field::PatientBirthDate, value); }
  LPCWSTR GetPatientSex() noexcept override { return Text(Field::PatientSex); }
  HRESULT SetPatientSex(LPCWSTR value) noexcept override { return SetText(Field::PatientSex, value); }
  LPCWSTR GetPatientWeight() noexcept override { return Text(Field::PatientWeight); }
  HRESULT SetPatientWeight(LPCWSTR value) noexcept override { return SetText(Field::PatientWeight, value); }
  LPCWSTR GetPatientState() noexcept override { return Text(Field::PatientState); }
  HRESULT SetPatientState(LPCWSTR value) noexcept override { return SetText(Field::PatientState, value); }
  LPCWSTR GetPregnancyStatus() noexcept override { return Text(Field::PregnancyStatus); }
  HRESULT SetPregnancyStatus(LPCWSTR value) noexcept override { return SetText(Field::PregnancyStatus, value); }
  LPCWSTR GetMedicalAlerts() noexcept override { return Text(Field::MedicalAlerts); }
  HRESULT SetMedicalAlerts(LPCWSTR value) noexcept override { return SetText(Field::MedicalAlerts, value); }
  LPCWSTR GetAllergies() noexcept override { return Text(Field::Allergies); }
  HRESULT SetAllergies(LPCWSTR value) noexcept override { return SetText(Field::Allergies, value); }
  LPCWSTR GetSpecialNeeds() noexcept override { return Text(Field::SpecialNeeds); }
  HRESULT SetSpecialNeeds(LPCWSTR value) noexcept override { return SetText(Field::SpecialNeeds, value); }
  // The clone has its own copies of the items, so later changes to an item here do not reach it.
  HRESULT Clone(IYolClipDicomInfo** copy) noexcept override;
  // Replaces the destination's texts but adds to its items, so copying twice doubles them.
  HRESULT CopyTo(IYolClipDicomInfo* destination) noexcept override;

 private:
  // The values serve as indexes into texts_, so they must start at 0 and have no gaps. Their order
  // is free, since nothing depends on a particular number.
  enum class Field {
    RequestedProcedureID,
    RequestedProcedureDescription,
    StudyInstanceUID,
    AccessionNumber,
    RequestingPhysician,
    ReferringPhysicianName,
    PatientName,
    PatientID,
    PatientBirthDate,
    PatientSex,
    PatientWeight,
    PatientState,
    PregnancyStatus,
    MedicalAlerts,
    Allergies,
    SpecialNeeds,
    // Must stay last: with 16 texts numbered 0 to 15 it is 16, the size of texts_.
    Count
  };

  // Must not be given Count, which lies one past the end of the array.
  LPCWSTR Text(Field field) noexcept;
  [[nodiscard]] HRESULT SetText(Field field, LPCWSTR value) noexcept;

  // Guards items_ and texts_. Methods that hold it call others that take it, so it has to be
  // re-entrant.
  CCritSec lock_;
  // Entries are not null, as adding refuses null. The order is that of adding, and the index in
  // the getter follows it.
  std::vector<platform::ComPtr<IYolClipDicomScheduledProcedureStepSequence>> items_;
  std::array<std::wstring, static_cast<std::size_t>(Field::Count)> texts_;
};
