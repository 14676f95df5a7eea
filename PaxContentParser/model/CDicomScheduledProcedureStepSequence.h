/*
 * Declares one scheduled procedure step of the DICOM data, with a number and its texts behind the
 * interface IHdpDicomScheduledProcedureStepSequence. Despite its name it is a single entry; the
 * sequence is the list in CDicomInfo, which also gives out the numbers. The object has no pointer
 * back to that list.
 */
#pragma once

#include "HdpContentMedical.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CDicomScheduledProcedureStepSequence final : public CHdpObject<IHdpDicomScheduledProcedureStepSequence> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpDicomScheduledProcedureStepSequence** out, LONG index) noexcept;

  /* Explicit, so that a bare number is not turned into a step by accident. */
  explicit CDicomScheduledProcedureStepSequence(LONG index);

  HRESULT GetIndex(LONG* index) noexcept override;
  /* Can be called after the step has been added; the list compares pointers, so it still finds the
     step. */
  HRESULT SetIndex(LONG index) noexcept override;
  HRESULT GetScheduledStationAETitle(LPCWSTR* value) noexcept override;
  HRESULT SetScheduledStationAETitle(LPCWSTR value) noexcept override;
  HRESULT GetScheduledProcedureStepStartDate(LPCWSTR* value) noexcept override;
  HRESULT SetScheduledProcedureStepStartDate(LPCWSTR value) noexcept override;
  HRESULT GetScheduledProcedureStepStartTime(LPCWSTR* value) noexcept override;
  HRESULT SetScheduledProcedureStepStartTime(LPCWSTR value) noexcept override;
  HRESULT GetModality(LPCWSTR* value) noexcept override;
  HRESULT SetModality(LPCWSTR value) noexcept override;
  HRESULT GetScheduledPerformingPhysicianName(LPCWSTR* value) noexcept override;
  HRESULT SetScheduledPerformingPhysicianName(LPCWSTR value) noexcept override;
  HRESULT GetScheduledProcedureStepDescription(LPCWSTR* value) noexcept override;
  HRESULT SetScheduledProcedureStepDescription(LPCWSTR value) noexcept override;
  HRESULT GetScheduledStationName(LPCWSTR* value) noexcept override;
  HRESULT SetScheduledStationName(LPCWSTR value) noexcept override;
  HRESULT GetScheduledProcedureStepLocation(LPCWSTR* value) noexcept override;
  HRESULT SetScheduledProcedureStepLocation(LPCWSTR value) noexcept override;
  HRESULT GetScheduledProcedureStepID(LPCWSTR* value) noexcept override;
  HRESULT SetScheduledProcedureStepID(LPCWSTR value) noexcept override;

 private:
  /* Has no initial value of its own and relies on the one constructor to set it. */
  LONG index_;
  /* From here on the fields are independent texts, dates and times included. */
  HdpText scheduledStationAETitle_;
  HdpText scheduledProcedureStepStartDate_;
  HdpText scheduledProcedureStepStartTime_;
  HdpText modality_;
  HdpText scheduledPerformingPhysicianName_;
  HdpText scheduledProcedureStepDescription_;
  HdpText scheduledStationName_;
  HdpText scheduledProcedureStepLocation_;
  HdpText scheduledProcedureStepID_;
};
