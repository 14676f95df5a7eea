/*
 * Keeps a fixed set of texts and a list of procedure step items, and copies both to another object
 * through its interface. The public text getters and setters end in Text() and SetText(), which
 * index one array. Clone() makes an empty object and fills it with CopyTo(), which walks a table
 * of getter and setter pairs and then clones the items. One lock guards texts and items, and it is
 * taken again by the same thread on the way from Clone() through CopyTo() to Text(), so it has to
 * allow re-entry.
 */
#include "common/clips/CClipDicomInfo.h"

#include <algorithm>
#include <utility>

#include "common/clips/CClipDicomScheduledProcedureStepSequence.h"
#include "platform/com/Boundary.h"

namespace {

// CopyTo() copies the texts named here and no others, so a new text needs a row. The pointers are
// to interface methods, so the destination may be another implementation.
constexpr std::pair<LPCWSTR (IYolClipDicomInfo::*)(), HRESULT (IYolClipDicomInfo::*)(LPCWSTR)> kTexts[] = {
    {&IYolClipDicomInfo::GetRequestedProcedureID, &IYolClipDicomInfo::SetRequestedProcedureID},
    {&IYolClipDicomInfo::GetRequestedProcedureDescription, &IYolClipDicomInfo::SetRequestedProcedureDescription},
    {&IYolClipDicomInfo::GetStudyInstanceUID, &IYolClipDicomInfo::SetStudyInstanceUID},
    {&IYolClipDicomInfo::GetAccessionNumber, &IYolClipDicomInfo::SetAccessionNumber},
    {&IYolClipDicomInfo::GetRequestingPhysician, &IYolClipDicomInfo::SetRequestingPhysician},
    {&IYolClipDicomInfo::GetReferringPhysicianName, &IYolClipDicomInfo::SetReferringPhysicianName},
    {&IYolClipDicomInfo::GetPatientName, &IYolClipDicomInfo::SetPatientName},
    {&IYolClipDicomInfo::GetPatientID, &IYolClipDicomInfo::SetPatientID},
    {&IYolClipDicomInfo::GetPatientBirthDate, &IYolClipDicomInfo::SetPatientBirthDate},
    {&IYolClipDicomInfo::GetPatientSex, &IYolClipDicomInfo::SetPatientSex},
    {&IYolClipDicomInfo::GetPatientWeight, &IYolClipDicomInfo::SetPatientWeight},
    {&IYolClipDicomInfo::GetPatientState, &IYolClipDicomInfo::SetPatientState},
    {&IYolClipDicomInfo::GetPregnancyStatus, &IYolClipDicomInfo::SetPregnancyStatus},
    {&IYolClipDicomInfo::GetMedicalAlerts, &IYolClipDicomInfo::SetMedicalAlerts},
    {&IYolClipDicomInfo::GetAllergies, &IYolClipDicomInfo::SetAllergies},
    {&IYolClipDicomInfo::GetSpecialNeeds, &IYolClipDicomInfo::SetSpecialNeeds},
};

}  // namespace

HRESULT CreateClipDicomInfo(IYolClipDicomInfo** info) noexcept {
  return platform::CreateComObject<CClipDicomInfo>(info, platform::NoInit{});
}

// The item list is built before the object is shared, but it is guarded all
// the same: a copy running on another thread reads it.
LONG CClipDicomInfo::GetScheduledProcedureStepSequenceCount() noexcept {
  CAutoLock hold(&lock_);
  return static_cast<LONG>(items_.size());
}

// Valid indexes run from 0 to the count less one. The caller gets the listed item itself, so a
// change made through it shows in this list too.
HRESULT CClipDicomInfo::GetScheduledProcedureStepSequence(LONG index,
                                                          IYolClipDicomScheduledProcedureStepSequence** item) noexcept {
  if (!item) return E_POINTER;
  CAutoLock hold(&lock_);
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return E_INVALIDARG;
  items_[static_cast<std::size_t>(index)].CopyTo(item);
  return S_OK;
}

// The new item is not listed yet; the caller fills it and passes it to
// AddScheduledProcedureStepSequence().
HRESULT CClipDicomInfo::CreateScheduledProcedureStepSequence(
    IYolClipDicomScheduledProcedureStepSequence** item) noexcept {
  return CreateClipDicomScheduledProcedureStepSequence(item);
}

HRESULT CClipDicomInfo::AddScheduledProcedureStepSequence(IYolClipDicomScheduledProcedureStepSequence* item) noexcept {
  if (!item) return E_POINTER;
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    // Duplicates are not looked for: an item added twice is listed twice and has to be removed
    // twice.
    items_.emplace_back(item);
    return S_OK;
  });
}

HRESULT CClipDicomInfo::RemoveScheduledProcedureStepSequence(IYolClipDicomScheduledProcedureStepSequence* item) noexcept
    try {
  CAutoLock hold(&lock_);
  const auto found =
      std::find_if(items_.begin(), items_.end(), [item](const auto& listed) { return listed.Get() == item; });
  if (found == items_.end()) return S_FALSE;
  items_.erase(found);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The pointer leads into the stored string, and the lock covers just the lookup. Callers must copy
// the text before the same field is set again or the object goes away.
LPCWSTR CClipDicomInfo::Text(Field field) noexcept {
  CAutoLock hold(&lock_);
  return texts_[static_cast<std::size_t>(field)].c_str();
}

HRESULT CClipDicomInfo::SetText(Field field, LPCWSTR value) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    // Null is stored as an empty text, so Text() does not return null.
    texts_[static_cast<std::size_t>(field)] = value ? value : L"";
    return S_OK;
  });
}

HRESULT CClipDicomInfo::Clone(IYolClipDicomInfo** copy) noexcept {
  if (!copy) return E_POINTER;
  CAutoLock hold(&lock_);
  platform::ComPtr<IYolClipDicomInfo> made;
  HRESULT hr = CreateClipDicomInfo(made.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = CopyTo(made.Get());
  // The caller's pointer is written after the whole copy has succeeded; until then the holder owns
  // the new object.
  if (SUCCEEDED(hr)) *copy = made.Detach();
  return hr;
}

// The lock is held across the whole copy, so the destination receives one
// consistent state of this object. The destination gets copies of the
// items behind its own; an item that cannot be copied is left out.
HRESULT CClipDicomInfo::CopyTo(IYolClipDicomInfo* destination) noexcept try {
  if (!destination) return E_POINTER;
  CAutoLock hold(&lock_);
  for (const auto& [get, set] : kTexts) {
    // A refused text ends the copy, and those set before it stay in the destination.
    const HRESULT hr = (destination->*set)((this->*get)());
    if (FAILED(hr)) return hr;
  }
  // Counted first and indexed: a copy onto this object appends to the list it reads.
  const std::size_t count = items_.size();
  for (std::size_t i = 0; i < count; ++i) {
    platform::ComPtr<IYolClipDicomScheduledProcedureStepSequence> copy;
    if (FAILED(items_[i]->Clone(copy.ReleaseAndGetAddressOf()))) continue;
    // Items are appended and the destination's own are kept: 2 items copied to an object with 1
    // leave it with 3.
    const HRESULT hr = destination->AddScheduledProcedureStepSequence(copy.Get());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}
