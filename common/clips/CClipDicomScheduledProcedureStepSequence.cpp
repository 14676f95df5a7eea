/*
 * Stores the texts of one procedure step and copies them to another object through its interface.
 * The getters and setters reach one array through Text() and SetText(), and CopyTo() moves the
 * texts with a table of getter and setter pairs. Clone() takes the lock before CopyTo() and the
 * getters take it again, so it must be re-entrant.
 */
#include "common/clips/CClipDicomScheduledProcedureStepSequence.h"

#include <utility>

#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

namespace {

using Item = IYolClipDicomScheduledProcedureStepSequence;

// A text without a row here would be missing from copies and clones.
constexpr std::pair<LPCWSTR (Item::*)(), HRESULT (Item::*)(LPCWSTR)> kTexts[] = {
    {&Item::GetScheduledStationAETitle, &Item::SetScheduledStationAETitle},
    {&Item::GetScheduledProcedureStepStartDate, &Item::SetScheduledProcedureStepStartDate},
    {&Item::GetScheduledProcedureStepStartTime, &Item::SetScheduledProcedureStepStartTime},
    {&Item::GetModality, &Item::SetModality},
    {&Item::GetScheduledPerformingPhysicianName, &Item::SetScheduledPerformingPhysicianName},
    {&Item::GetScheduledProcedureStepDescription, &Item::SetScheduledProcedureStepDescription},
    {&Item::GetScheduledStationName, &Item::SetScheduledStationName},
    {&Item::GetScheduledProcedureStepLocation, &Item::SetScheduledProcedureStepLocation},
    {&Item::GetScheduledProcedureStepID, &Item::SetScheduledProcedureStepID},
};

}  // namespace

HRESULT CreateClipDicomScheduledProcedureStepSequence(IYolClipDicomScheduledProcedureStepSequence** item) noexcept {
  return platform::CreateComObject<CClipDicomScheduledProcedureStepSequence>(item, platform::NoInit{});
}

// The pointer is into the stored string and ends with the next change of this field.
LPCWSTR CClipDicomScheduledProcedureStepSequence::Text(Field field) noexcept {
  CAutoLock hold(&lock_);
  return texts_[static_cast<std::size_t>(field)].c_str();
}

HRESULT CClipDicomScheduledProcedureStepSequence::SetText(Field field, LPCWSTR value) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    // Null becomes an empty text, and GuardResult() turns a failed allocation into a result code.
    texts_[static_cast<std::size_t>(field)] = value ? value : L"";
    return S_OK;
  });
}

HRESULT CClipDicomScheduledProcedureStepSequence::Clone(IYolClipDicomScheduledProcedureStepSequence** copy) noexcept {
  if (!copy) return E_POINTER;
  CAutoLock hold(&lock_);
  platform::ComPtr<Item> made;
  HRESULT hr = CreateClipDicomScheduledProcedureStepSequence(made.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = CopyTo(made.Get());
  // On failure *copy is not written, and the holder releases the unfinished clone.
  if (SUCCEEDED(hr)) *copy = made.Detach();
  return hr;
}

HRESULT CClipDicomScheduledProcedureStepSequence::CopyTo(
    IYolClipDicomScheduledProcedureStepSequence* destination) noexcept try {
  if (!destination) return E_POINTER;
  // Held over the whole loop, so the texts copied belong to one state of the step.
  CAutoLock hold(&lock_);
  for (const auto& [get, set] : kTexts) {
    const HRESULT hr = (destination->*set)((this->*get)());
    // The texts set before the refused one stay changed.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}
