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

[[nodiscard]] HRESULT CreateClipDicomInfo(IYolClipDicomInfo** info);

class CClipDicomInfo : public platform::ComObject<IYolClipDicomInfo> {
 public:
  CClipDicomInfo() = default;

  LONG GetScheduledProcedureStepSequenceCount() override;
  HRESULT GetScheduledProcedureStepSequence(LONG index, IYolClipDicomScheduledProcedureStepSequence** item) override;
  HRESULT CreateScheduledProcedureStepSequence(IYolClipDicomScheduledProcedureStepSequence** item) override;
  HRESULT AddScheduledProcedureStepSequence(IYolClipDicomScheduledProcedureStepSequence* item) noexcept override;
  HRESULT RemoveScheduledProcedureStepSequence(IYolClipDicomScheduledProcedureStepSequence* item) override;
  LPCWSTR GetRequestedProcedureID() override { return Text(Field::RequestedProcedureID); }
  HRESULT SetRequestedProcedureID(LPCWSTR value) override { return SetText(Field::RequestedProcedureID, value); }
  LPCWSTR GetRequestedProcedureDescription() override { return Text(Field::RequestedProcedureDescription); }
  HRESULT SetRequestedProcedureDescription(LPCWSTR value) override {
    return SetText(Field::RequestedProcedureDescription, value);
  }
  LPCWSTR GetStudyInstanceUID() override { return Text(Field::StudyInstanceUID); }
  HRESULT SetStudyInstanceUID(LPCWSTR value) override { return SetText(Field::StudyInstanceUID, value); }
  LPCWSTR GetAccessionNumber() override { return Text(Field::AccessionNumber); }
  HRESULT SetAccessionNumber(LPCWSTR value) override { return SetText(Field::AccessionNumber, value); }
  LPCWSTR GetRequestingPhysician() override { return Text(Field::RequestingPhysician); }
  HRESULT SetRequestingPhysician(LPCWSTR value) override { return SetText(Field::RequestingPhysician, value); }
  LPCWSTR GetReferringPhysicianName() override { return Text(Field::ReferringPhysicianName); }
  HRESULT SetReferringPhysicianName(LPCWSTR value) override { return SetText(Field::ReferringPhysicianName, value); }
  LPCWSTR GetPatientName() override { return Text(Field::PatientName); }
  HRESULT SetPatientName(LPCWSTR value) override { return SetText(Field::PatientName, value); }
  LPCWSTR GetPatientID() override { return Text(Field::PatientID); }
  HRESULT SetPatientID(LPCWSTR value) override { return SetText(Field::PatientID, value); }
  LPCWSTR GetPatientBirthDate() override { return Text(Field::PatientBirthDate); }
  HRESULT SetPatientBirthDate(LPCWSTR value) override { return SetText(Field::PatientBirthDate, value); }
  LPCWSTR GetPatientSex() override { return Text(Field::PatientSex); }
  HRESULT SetPatientSex(LPCWSTR value) override { return SetText(Field::PatientSex, value); }
  LPCWSTR GetPatientWeight() override { return Text(Field::PatientWeight); }
  HRESULT SetPatientWeight(LPCWSTR value) override { return SetText(Field::PatientWeight, value); }
  LPCWSTR GetPatientState() override { return Text(Field::PatientState); }
  HRESULT SetPatientState(LPCWSTR value) override { return SetText(Field::PatientState, value); }
  LPCWSTR GetPregnancyStatus() override { return Text(Field::PregnancyStatus); }
  HRESULT SetPregnancyStatus(LPCWSTR value) override { return SetText(Field::PregnancyStatus, value); }
  LPCWSTR GetMedicalAlerts() override { return Text(Field::MedicalAlerts); }
  HRESULT SetMedicalAlerts(LPCWSTR value) override { return SetText(Field::MedicalAlerts, value); }
  LPCWSTR GetAllergies() override { return Text(Field::Allergies); }
  HRESULT SetAllergies(LPCWSTR value) override { return SetText(Field::Allergies, value); }
  LPCWSTR GetSpecialNeeds() override { return Text(Field::SpecialNeeds); }
  HRESULT SetSpecialNeeds(LPCWSTR value) override { return SetText(Field::SpecialNeeds, value); }
  HRESULT Clone(IYolClipDicomInfo** copy) override;
  HRESULT CopyTo(IYolClipDicomInfo* destination) override;

 private:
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
    Count
  };

  LPCWSTR Text(Field field);
  [[nodiscard]] HRESULT SetText(Field field, LPCWSTR value) noexcept;

  CCritSec lock_;
  std::vector<platform::ComPtr<IYolClipDicomScheduledProcedureStepSequence>> items_;
  std::array<std::wstring, static_cast<std::size_t>(Field::Count)> texts_;
};
