#include "YolImHaldenContent/ContentClipUserInfo.h"

#include <string>

#include "YolImHaldenContent/ContentModelWalk.h"
#include "common/clips/CClipAdditionalInfo.h"
#include "common/clips/CClipDicomInfo.h"
#include "common/clips/CClipMedicalInfo.h"
#include "common/time/LocalTimeNow.h"

namespace {

using TextGetter = HRESULT (IHdpMedicalInfo::*)(LPCWSTR*);
using TextSetter = HRESULT (IYolClipMedicalInfo::*)(LPCWSTR);
using DicomGetter = HRESULT (IHdpDicomInfo::*)(LPCWSTR*);
using DicomSetter = HRESULT (IYolClipDicomInfo::*)(LPCWSTR);
using StepGetter = HRESULT (IHdpDicomScheduledProcedureStepSequence::*)(LPCWSTR*);
using StepSetter = HRESULT (IYolClipDicomScheduledProcedureStepSequence::*)(LPCWSTR);

// A value the new record cannot take is left out of it, here and in the
// readers below: the clip is still listed with the rest.
template <typename From, typename To, typename Get, typename Set>
void CopyText(From* from, Get get, To* to, Set set) {
  LPCWSTR value = nullptr;
  if (SUCCEEDED((from->*get)(&value)) && value) (to->*set)(value);
}

[[nodiscard]] HRESULT MedicalOf(ContentClipModel& model) {
  return model.medical ? S_OK : CreateClipMedicalInfo(model.medical.ReleaseAndGetAddressOf());
}

void ReadCommonInfo(IHdpAdditionalInfo* source, ContentClipModel& model) {
  platform::ComPtr<IHdpCommonInfo> common;
  if (FAILED(source->GetCommonInfo(common.ReleaseAndGetAddressOf())) || !common) return;
  LPCWSTR place = nullptr;
  if (SUCCEEDED(common->GetPlace(&place)) && place && SUCCEEDED(MedicalOf(model)))
    (void)model.medical->SetOperationRoom(place);
  auto comments = FaceOf<IHdpCommonInfo2>(common.Get());
  if (!comments) return;
  std::wstring joined;
  const LONG count = comments->GetCommentInfoCount();
  for (LONG i = 0; i < count; ++i) {
    platform::ComPtr<IHdpCommentInfo> comment;
    LPCWSTR text = nullptr;
    if (FAILED(comments->GetCommentInfo(i, comment.ReleaseAndGetAddressOf())) || FAILED(comment->GetComment(&text)) ||
        !text || !*text)
      continue;
    if (!joined.empty()) joined += L';';
    joined += text;
  }
  if (!joined.empty()) (void)model.additional->SetComment(joined.c_str());
}

void ReadMedicalInfo(IHdpAdditionalInfo* source, ContentClipModel& model) {
  platform::ComPtr<IHdpMedicalInfo> from;
  if (FAILED(source->GetMedicalInfo(from.ReleaseAndGetAddressOf())) || !from || FAILED(MedicalOf(model))) return;
  IYolClipMedicalInfo* to = model.medical.Get();
  static constexpr std::pair<TextGetter, TextSetter> kTexts[] = {
      {&IHdpMedicalInfo::GetPatientID, &IYolClipMedicalInfo::SetPatientID},
      {&IHdpMedicalInfo::GetPatientNameKana, &IYolClipMedicalInfo::SetPatientNameKana},
      {&IHdpMedicalInfo::GetPatientName, &IYolClipMedicalInfo::SetPatientName},
      {&IHdpMedicalInfo::GetDepartment, &IYolClipMedicalInfo::SetDepartment},
      {&IHdpMedicalInfo::GetOrderID, &IYolClipMedicalInfo::SetOrderID},
      {&IHdpMedicalInfo::GetDiseaseName, &IYolClipMedicalInfo::SetDiseaseName},
      {&IHdpMedicalInfo::GetSurgicalItem, &IYolClipMedicalInfo::SetSurgicalItem},
      {&IHdpMedicalInfo::GetSurgicalSite, &IYolClipMedicalInfo::SetSurgicalSite},
      {&IHdpMedicalInfo::GetOperativeProcedure, &IYolClipMedicalInfo::SetOperativeProcedure},
      {&IHdpMedicalInfo::GetOperationRoom, &IYolClipMedicalInfo::SetOperationRoom},
  };
  for (const auto& [get, set] : kTexts) CopyText(from.Get(), get, to, set);
  LONG sex = 0;
  if (SUCCEEDED(from->GetSex(&sex))) to->SetSex(sex >= 1 && sex <= 3 ? sex : 0);
  SYSTEMTIME birth{};
  if (SUCCEEDED(from->GetDateOfBirth(&birth))) (void)to->SetDateOfBirth(&birth);

  static constexpr TextSetter kSurgeons[] = {
      &IYolClipMedicalInfo::SetOperatingSurgeon1, &IYolClipMedicalInfo::SetOperatingSurgeon2,
      &IYolClipMedicalInfo::SetOperatingSurgeon3, &IYolClipMedicalInfo::SetOperatingSurgeon4,
      &IYolClipMedicalInfo::SetOperatingSurgeon5};
  static constexpr TextSetter kAnesthesiologists[] = {
      &IYolClipMedicalInfo::SetAnesthesiologist1, &IYolClipMedicalInfo::SetAnesthesiologist2,
      &IYolClipMedicalInfo::SetAnesthesiologist3, &IYolClipMedicalInfo::SetAnesthesiologist4,
      &IYolClipMedicalInfo::SetAnesthesiologist5};
  static constexpr TextSetter kRemarks[] = {&IYolClipMedicalInfo::SetRemark1, &IYolClipMedicalInfo::SetRemark2,
                                            &IYolClipMedicalInfo::SetRemark3, &IYolClipMedicalInfo::SetRemark4,
                                            &IYolClipMedicalInfo::SetRemark5};
  const LONG surgeons = std::min<LONG>(from->GetOperatingSurgeonCount(), 5);
  for (LONG i = 0; i < surgeons; ++i) {
    LPCWSTR name = nullptr;
    if (SUCCEEDED(from->GetOperatingSurgeon(i, &name)) && name) (to->*kSurgeons[i])(name);
  }
  const LONG anesthesiologists = std::min<LONG>(from->GetAnesthesiologistCount(), 5);
  for (LONG i = 0; i < anesthesiologists; ++i) {
    LPCWSTR name = nullptr;
    if (SUCCEEDED(from->GetAnesthesiologist(i, &name)) && name) (to->*kAnesthesiologists[i])(name);
  }
  const LONG remarks = from->GetRemarkCount();
  for (LONG i = 0; i < remarks; ++i) {
    LONG index = 0;
    LPCWSTR value = nullptr;
    if (SUCCEEDED(from->GetRemark(i, &index, nullptr, &value)) && value && index >= 1 && index <= 5)
      (to->*kRemarks[index - 1])(value);
  }
}

void ReadDicomInfo(IHdpAdditionalInfo* source, ContentClipModel& model, const CJovLog& log) {
  auto holder = FaceOf<IHdpAdditionalInfo3>(source);
  if (!holder) {
    log.Warn(L"IHdpAdditionalInfo3 interface couldn't be found");
    return;
  }
  platform::ComPtr<IHdpDicomInfo> from;
  if (FAILED(holder->GetDicomInfo(from.ReleaseAndGetAddressOf())) || !from) return;
  if (FAILED(CreateClipDicomInfo(model.dicom.ReleaseAndGetAddressOf()))) {
    log.Warn(L"IYolClipDicomInfo couldn't be created");
    return;
  }
  IYolClipDicomInfo* to = model.dicom.Get();
  static constexpr std::pair<StepGetter, StepSetter> kStepTexts[] = {
      {&IHdpDicomScheduledProcedureStepSequence::GetScheduledStationAETitle,
       &IYolClipDicomScheduledProcedureStepSequence::SetScheduledStationAETitle},
      {&IHdpDicomScheduledProcedureStepSequence::GetModality,
       &IYolClipDicomScheduledProcedureStepSequence::SetModality},
      {&IHdpDicomScheduledProcedureStepSequence::GetScheduledProcedureStepStartDate,
       &IYolClipDicomScheduledProcedureStepSequence::SetScheduledProcedureStepStartDate},
      {&IHdpDicomScheduledProcedureStepSequence::GetScheduledProcedureStepStartTime,
       &IYolClipDicomScheduledProcedureStepSequence::SetScheduledProcedureStepStartTime},
      {&IHdpDicomScheduledProcedureStepSequence::GetScheduledPerformingPhysicianName,
       &IYolClipDicomScheduledProcedureStepSequence::SetScheduledPerformingPhysicianName},
      {&IHdpDicomScheduledProcedureStepSequence::GetScheduledProcedureStepLocation,
       &IYolClipDicomScheduledProcedureStepSequence::SetScheduledProcedureStepLocation},
      {&IHdpDicomScheduledProcedureStepSequence::GetScheduledProcedureStepID,
       &IYolClipDicomScheduledProcedureStepSequence::SetScheduledProcedureStepID},
      {&IHdpDicomScheduledProcedureStepSequence::GetScheduledProcedureStepDescription,
       &IYolClipDicomScheduledProcedureStepSequence::SetScheduledProcedureStepDescription},
      {&IHdpDicomScheduledProcedureStepSequence::GetScheduledStationName,
       &IYolClipDicomScheduledProcedureStepSequence::SetScheduledStationName},
  };
  const LONG steps = from->GetScheduledProcedureStepSequenceCount();
  for (LONG i = 0; i < steps; ++i) {
    platform::ComPtr<IHdpDicomScheduledProcedureStepSequence> step;
    platform::ComPtr<IYolClipDicomScheduledProcedureStepSequence> record;
    if (FAILED(from->GetScheduledProcedureStepSequence(i, step.ReleaseAndGetAddressOf())) ||
        FAILED(to->CreateScheduledProcedureStepSequence(record.ReleaseAndGetAddressOf())))
      continue;
    for (const auto& [get, set] : kStepTexts) CopyText(step.Get(), get, record.Get(), set);
    (void)to->AddScheduledProcedureStepSequence(record.Get());
  }
  static constexpr std::pair<DicomGetter, DicomSetter> kTexts[] = {
      {&IHdpDicomInfo::GetRequestedProcedureID, &IYolClipDicomInfo::SetRequestedProcedureID},
      {&IHdpDicomInfo::GetRequestedProcedureDescription, &IYolClipDicomInfo::SetRequestedProcedureDescription},
      {&IHdpDicomInfo::GetStudyInstanceUID, &IYolClipDicomInfo::SetStudyInstanceUID},
      {&IHdpDicomInfo::GetAccessionNumber, &IYolClipDicomInfo::SetAccessionNumber},
      {&IHdpDicomInfo::GetRequestingPhysician, &IYolClipDicomInfo::SetRequestingPhysician},
      {&IHdpDicomInfo::GetReferringPhysicianName, &IYolClipDicomInfo::SetReferringPhysicianName},
      {&IHdpDicomInfo::GetPatientName, &IYolClipDicomInfo::SetPatientName},
      {&IHdpDicomInfo::GetPatientID, &IYolClipDicomInfo::SetPatientID},
      {&IHdpDicomInfo::GetPatientBirthDate, &IYolClipDicomInfo::SetPatientBirthDate},
      {&IHdpDicomInfo::GetPatientSex, &IYolClipDicomInfo::SetPatientSex},
      {&IHdpDicomInfo::GetPatientWeight, &IYolClipDicomInfo::SetPatientWeight},
      {&IHdpDicomInfo::GetPatientState, &IYolClipDicomInfo::SetPatientState},
      {&IHdpDicomInfo::GetPregnancyStatus, &IYolClipDicomInfo::SetPregnancyStatus},
      {&IHdpDicomInfo::GetMedicalAlerts, &IYolClipDicomInfo::SetMedicalAlerts},
      {&IHdpDicomInfo::GetAllergies, &IYolClipDicomInfo::SetAllergies},
      {&IHdpDicomInfo::GetSpecialNeeds, &IYolClipDicomInfo::SetSpecialNeeds},
  };
  for (const auto& [get, set] : kTexts) CopyText(from.Get(), get, to, set);
}

}  // namespace

HRESULT ReadContentUserInfo(const ContentClipSetup& setup, ContentClipModel& model) {
  HRESULT hr = CreateClipAdditionalInfo(model.additional.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  platform::ComPtr<IHdpAdditionalInfo> source;
  if (SUCCEEDED(setup.parser->GetAdditionalInfo(source.ReleaseAndGetAddressOf())) && source) {
    ReadCommonInfo(source.Get(), model);
    ReadMedicalInfo(source.Get(), model);
    if (setup.multiChannel) ReadDicomInfo(source.Get(), model, setup.log);
  }
  const SYSTEMTIME now = LocalTimeNow();
  (void)model.additional->SetRegisterDate(&now);  // a date is given
  model.additional->SetClipValid(kClipValid);
  return S_OK;
}
