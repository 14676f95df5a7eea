/*
 * Declares the object that carries DICOM patient and procedure data for a content: a list of
 * scheduled steps beside a set of independent texts. Callers reach it through IHdpDicomInfo, with
 * results as HRESULT codes and values through out pointers. The steps are objects of their own
 * with a reference held here, while the texts are stored in the object itself.
 */
#pragma once

#include <atomic>

#include "HdpContentMedical.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CDicomInfo final : public CHdpObject<IHdpDicomInfo> {
 public:
  /* The only way the class offers to make an object as an interface pointer; the result is marked
     nodiscard because the out pointer is of use only after success. */
  [[nodiscard]] static HRESULT Create(IHdpDicomInfo** out) noexcept;

  /* Returns the number itself rather than an HRESULT, so it has no way to report an error. */
  LONG GetScheduledProcedureStepSequenceCount() noexcept override;
  HRESULT GetScheduledProcedureStepSequence(LONG index,
                                            IHdpDicomScheduledProcedureStepSequence** step) noexcept override;
  /* Makes a numbered step but does not store it; AddScheduledProcedureStepSequence has to follow
     for it to count. */
  HRESULT CreateScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence** step) noexcept override;
  HRESULT AddScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) noexcept override;
  /* Removing drops the reference of the list only. A caller that still holds the step can go on
     using it or add it again. */
  HRESULT RemoveScheduledProcedureStepSequence(IHdpDicomScheduledProcedureStepSequence* step) noexcept override;
  HRESULT GetRequestedProcedureID(LPCWSTR* value) noexcept override;
  HRESULT SetRequestedProcedureID(LPCWSTR value) noexcept override;
  HRESULT GetRequestedProcedureDescription(LPCWSTR* value) noexcept override;
  HRESULT SetRequestedProcedureDescription(LPCWSTR value) noexcept override;
  HRESULT GetStudyInstanceUID(LPCWSTR* value) noexcept override;
  HRESULT SetStudyInstanceUID(LPCWSTR value) noexcept override;
  HRESULT GetAccessionNumber(LPCWSTR* value) noexcept override;
  HRESULT SetAccessionNumber(LPCWSTR value) noexcept override;
  HRESULT GetRequestingPhysician(LPCWSTR* value) noexcept override;
  HRESULT SetRequestingPhysician(LPCWSTR value) noexcept override;
  HRESULT GetReferringPhysicianName(LPCWSTR* value) noexcept override;
  HRESULT SetReferringPhysicianName(LPCWSTR value) noexcept override;
  HRESULT GetPatientName(LPCWSTR* value) noexcept override;
  HRESULT SetPatientName(LPCWSTR value) noexcept override;
  HRESULT GetPatientID(LPCWSTR* value) noexcept override;
  HRESULT SetPatientID(LPCWSTR value) noexcept override;
  HRESULT GetPatientBirthDate(LPCWSTR* value) noexcept override;
  HRESULT SetPatientBirthDate(LPCWSTR value) noexcept override;
  HRESULT GetPatientSex(LPCWSTR* value) noexcept override;
  HRESULT SetPatientSex(LPCWSTR value) noexcept override;
  HRESULT GetPatientWeight(LPCWSTR* value) noexcept override;
  HRESULT SetPatientWeight(LPCWSTR value) noexcept override;
  HRESULT GetPatientState(LPCWSTR* value) noexcept override;
  HRESULT SetPatientState(LPCWSTR value) noexcept override;
  HRESULT GetPregnancyStatus(LPCWSTR* value) noexcept override;
  HRESULT SetPregnancyStatus(LPCWSTR value) noexcept override;
  HRESULT GetMedicalAlerts(LPCWSTR* value) noexcept override;
  HRESULT SetMedicalAlerts(LPCWSTR value) noexcept override;
  HRESULT GetAllergies(LPCWSTR* value) noexcept override;
  HRESULT SetAllergies(LPCWSTR value) noexcept override;
  HRESULT GetSpecialNeeds(LPCWSTR* value) noexcept override;
  HRESULT SetSpecialNeeds(LPCWSTR value) noexcept override;

 private:
  /* Only ever goes up, so removing a step does not free its number: after steps 1 and 2 are made
     and 2 is removed, the next one made is 3. Being atomic, it gives two simultaneous creators
     different numbers; the list itself has no lock. */
  std::atomic<LONG> stepCounter_{0};
  /* Kept in the order of adding, which need not follow the index numbers of the steps. */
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
