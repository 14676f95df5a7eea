#pragma once

#include <atomic>

#include "HdpContentMedical.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CDicomInfo final : public CHdpObject<IHdpDicomInfo> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpDicomInfo** out);

  LONG GetScheduledProcedureStepSequenceCount() override;
  HRESULT GetScheduledProcedureStepSequence(LONG index, IHdpDicomScheduledProcedureStepSequence** step) override;
  HRESULT CreateScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence** step) override;
  HRESULT AddScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) override;
  HRESULT RemoveScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) override;
  HRESULT GetRequestedProcedureID(LPCWSTR* value) override;
  HRESULT SetRequestedProcedureID(LPCWSTR value) override;
  HRESULT GetRequestedProcedureDescription(LPCWSTR* value) override;
  HRESULT SetRequestedProcedureDescription(LPCWSTR value) override;
  HRESULT GetStudyInstanceUID(LPCWSTR* value) override;
  HRESULT SetStudyInstanceUID(LPCWSTR value) override;
  HRESULT GetAccessionNumber(LPCWSTR* value) override;
  HRESULT SetAccessionNumber(LPCWSTR value) override;
  HRESULT GetRequestingPhysician(LPCWSTR* value) override;
  HRESULT SetRequestingPhysician(LPCWSTR value) override;
  HRESULT GetReferringPhysicianName(LPCWSTR* value) override;
  HRESULT SetReferringPhysicianName(LPCWSTR value) override;
  HRESULT GetPatientName(LPCWSTR* value) override;
  HRESULT SetPatientName(LPCWSTR value) override;
  HRESULT GetPatientID(LPCWSTR* value) override;
  HRESULT SetPatientID(LPCWSTR value) override;
  HRESULT GetPatientBirthDate(LPCWSTR* value) override;
  HRESULT SetPatientBirthDate(LPCWSTR value) override;
  HRESULT GetPatientSex(LPCWSTR* value) override;
  HRESULT SetPatientSex(LPCWSTR value) override;
  HRESULT GetPatientWeight(LPCWSTR* value) override;
  HRESULT SetPatientWeight(LPCWSTR value) override;
  HRESULT GetPatientState(LPCWSTR* value) override;
  HRESULT SetPatientState(LPCWSTR value) override;
  HRESULT GetPregnancyStatus(LPCWSTR* value) override;
  HRESULT SetPregnancyStatus(LPCWSTR value) override;
  HRESULT GetMedicalAlerts(LPCWSTR* value) override;
  HRESULT SetMedicalAlerts(LPCWSTR value) override;
  HRESULT GetAllergies(LPCWSTR* value) override;
  HRESULT SetAllergies(LPCWSTR value) override;
  HRESULT GetSpecialNeeds(LPCWSTR* value) override;
  HRESULT SetSpecialNeeds(LPCWSTR value) override;

 private:
  std::atomic<LONG> stepCounter_{0};
  CHdpList<IHdpDicomScheduledProcedureStepSequence> steps_;
  HdpText requestedProcedureID_;
  HdpText requestedProcedureDescription_;
  HdpText studyInstanceUID_;
  HdpText accessionNumber_;
  HdpText requestingPhysician_;
  HdpText referringPhysicianName_;
  HdpText patientName_;
  HdpText patientID_;
  HdpText patientBirthDate_;
  HdpText patientSex_;
  HdpText patientWeight_;
  HdpText patientState_;
  HdpText pregnancyStatus_;
  HdpText medicalAlerts_;
  HdpText allergies_;
  HdpText specialNeeds_;
};
