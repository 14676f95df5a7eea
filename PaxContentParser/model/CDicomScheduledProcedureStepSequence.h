#pragma once

#include "HdpContentMedical.h"
#include "PaxContentParser/model/CHdpObject.h"
#include "PaxContentParser/model/HdpValue.h"

class CDicomScheduledProcedureStepSequence final : public CHdpObject<IHdpDicomScheduledProcedureStepSequence> {
 public:
  [[nodiscard]] static HRESULT Create(IHdpDicomScheduledProcedureStepSequence** out, LONG index);

  explicit CDicomScheduledProcedureStepSequence(LONG index);

  HRESULT GetIndex(LONG* index) override;
  HRESULT SetIndex(LONG index) override;
  HRESULT GetScheduledStationAETitle(LPCWSTR* value) override;
  HRESULT SetScheduledStationAETitle(LPCWSTR value) override;
  HRESULT GetScheduledProcedureStepStartDate(LPCWSTR* value) override;
  HRESULT SetScheduledProcedureStepStartDate(LPCWSTR value) override;
  HRESULT GetScheduledProcedureStepStartTime(LPCWSTR* value) override;
  HRESULT SetScheduledProcedureStepStartTime(LPCWSTR value) override;
  HRESULT GetModality(LPCWSTR* value) override;
  HRESULT SetModality(LPCWSTR value) override;
  HRESULT GetScheduledPerformingPhysicianName(LPCWSTR* value) override;
  HRESULT SetScheduledPerformingPhysicianName(LPCWSTR value) override;
  HRESULT GetScheduledProcedureStepDescription(LPCWSTR* value) override;
  HRESULT SetScheduledProcedureStepDescription(LPCWSTR value) override;
  HRESULT GetScheduledStationName(LPCWSTR* value) override;
  HRESULT SetScheduledStationName(LPCWSTR value) override;
  HRESULT GetScheduledProcedureStepLocation(LPCWSTR* value) override;
  HRESULT SetScheduledProcedureStepLocation(LPCWSTR value) override;
  HRESULT GetScheduledProcedureStepID(LPCWSTR* value) override;
  HRESULT SetScheduledProcedureStepID(LPCWSTR value) override;

 private:
  LONG index_;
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
