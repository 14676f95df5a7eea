/*
 * Fills, reads, searches and copies the medical data of one clip. The getters and setters take
 * lock_ for each call, while Clone, CopyTo and VisitSearchTexts hold it over their whole run.
 * SetText is the one writer of the texts and of the bit mask that VisitSearchTexts walks, so the
 * two stay in step. CopyTo works through the interface's public setters, driven by two tables of
 * getter and setter pairs, so the destination can be another implementation. Clone is a new object
 * filled by CopyTo.
 */
#include "common/clips/CClipMedicalInfo.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OutValue.h"

namespace {

using TextGetter = LPCWSTR (IYolClipMedicalInfo::*)();
using TextSetter = HRESULT (IYolClipMedicalInfo::*)(LPCWSTR);

// The name texts copied before the sex, then the rest, in slot order.
constexpr std::pair<TextGetter, TextSetter> kNameTexts[] = {
    {&IYolClipMedicalInfo::GetPatientID, &IYolClipMedicalInfo::SetPatientID},
    {&IYolClipMedicalInfo::GetPatientNameKana, &IYolClipMedicalInfo::SetPatientNameKana},
    {&IYolClipMedicalInfo::GetPatientName, &IYolClipMedicalInfo::SetPatientName},
};
// Together with kNameTexts this names all 25 texts (3 + 22). A text added to Field needs its pair
// in one of the tables, or CopyTo and Clone leave it out.
constexpr std::pair<TextGetter, TextSetter> kOperationTexts[] = {
    {&IYolClipMedicalInfo::GetDepartment, &IYolClipMedicalInfo::SetDepartment},
    {&IYolClipMedicalInfo::GetOrderID, &IYolClipMedicalInfo::SetOrderID},
    {&IYolClipMedicalInfo::GetDiseaseName, &IYolClipMedicalInfo::SetDiseaseName},
    {&IYolClipMedicalInfo::GetSurgicalItem, &IYolClipMedicalInfo::SetSurgicalItem},
    {&IYolClipMedicalInfo::GetSurgicalSite, &IYolClipMedicalInfo::SetSurgicalSite},
    {&IYolClipMedicalInfo::GetOperativeProcedure, &IYolClipMedicalInfo::SetOperativeProcedure},
    {&IYolClipMedicalInfo::GetOperatingSurgeon1, &IYolClipMedicalInfo::SetOperatingSurgeon1},
    {&IYolClipMedicalInfo::GetOperatingSurgeon2, &IYolClipMedicalInfo::SetOperatingSurgeon2},
    {&IYolClipMedicalInfo::GetOperatingSurgeon3, &IYolClipMedicalInfo::SetOperatingSurgeon3},
    {&IYolClipMedicalInfo::GetOperatingSurgeon4, &IYolClipMedicalInfo::SetOperatingSurgeon4},
    {&IYolClipMedicalInfo::GetOperatingSurgeon5, &IYolClipMedicalInfo::SetOperatingSurgeon5},
    {&IYolClipMedicalInfo::GetAnesthesiologist1, &IYolClipMedicalInfo::SetAnesthesiologist1},
    {&IYolClipMedicalInfo::GetAnesthesiologist2, &IYolClipMedicalInfo::SetAnesthesiologist2},
    {&IYolClipMedicalInfo::GetAnesthesiologist3, &IYolClipMedicalInfo::SetAnesthesiologist3},
    {&IYolClipMedicalInfo::GetAnesthesiologist4, &IYolClipMedicalInfo::SetAnesthesiologist4},
    {&IYolClipMedicalInfo::GetAnesthesiologist5, &IYolClipMedicalInfo::SetAnesthesiologist5},
    {&IYolClipMedicalInfo::GetOperationRoom, &IYolClipMedicalInfo::SetOperationRoom},
    {&IYolClipMedicalInfo::GetRemark1, &IYolClipMedicalInfo::SetRemark1},
    {&IYolClipMedicalInfo::GetRemark2, &IYolClipMedicalInfo::SetRemark2},
    {&IYolClipMedicalInfo::GetRemark3, &IYolClipMedicalInfo::SetRemark3},
    {&IYolClipMedicalInfo::GetRemark4, &IYolClipMedicalInfo::SetRemark4},
    {&IYolClipMedicalInfo::GetRemark5, &IYolClipMedicalInfo::SetRemark5},
};

}  // namespace

HRESULT CreateClipMedicalInfo(IYolClipMedicalInfo** info) noexcept {
  return platform::CreateComObject<CClipMedicalInfo>(info, platform::NoInit{});
}

LONG CClipMedicalInfo::GetSex() noexcept {
  CAutoLock hold(&lock_);
  return sex_;
}

HRESULT CClipMedicalInfo::SetSex(LONG sex) noexcept {
  CAutoLock hold(&lock_);
  sex_ = sex;
  return S_OK;
}

// A date that was never set gives E_FAIL, and this is decided before the output pointer is looked
// at.
HRESULT CClipMedicalInfo::GetDateOfBirth(SYSTEMTIME* date) noexcept {
  CAutoLock hold(&lock_);
  if (!dateOfBirth_) return E_FAIL;
  return platform::WriteOut(date, *dateOfBirth_);
}

// Null is refused, not taken as "no date": once set, the date can be replaced but not removed. The
// value is stored as given, with no check of its parts.
HRESULT CClipMedicalInfo::SetDateOfBirth(const SYSTEMTIME* date) noexcept {
  if (!date) return E_POINTER;
  CAutoLock hold(&lock_);
  dateOfBirth_ = *date;
  return S_OK;
}

// The pointer leads into the object's own string and is not the caller's to free. It holds until
// the same field is set again or the object is destroyed; setting another field leaves it alone.
LPCWSTR CClipMedicalInfo::Text(Field field) noexcept {
  CAutoLock hold(&lock_);
  return texts_[static_cast<std::size_t>(field)].c_str();
}

// Calls visit for the filled texts until it returns true, and reports through visited whether it
// did. With none filled, visit is not called and the answer is false. visit runs while lock_ is
// held, so it should be brief. If it throws, visited is left unwritten and the exception becomes
// the result.
HRESULT CClipMedicalInfo::VisitSearchTexts(const std::function<bool(std::wstring_view)>& visit, bool* visited) noexcept
    try {
  if (!visited) return E_POINTER;
  CAutoLock hold(&lock_);
  bool matched = false;
  // The lowest set bit gives the next slot, and rest & (rest - 1) clears it. With filledTexts_ at
  // binary 1001, slot 0 (PatientID) is visited, rest becomes 1000, slot 3 (Department) follows,
  // and rest is then 0.
  for (std::uint32_t rest = filledTexts_; rest != 0 && !matched; rest &= rest - 1)
    matched = visit(texts_[static_cast<std::size_t>(std::countr_zero(rest))]);
  *visited = matched;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CClipMedicalInfo::SetText(Field field, LPCWSTR value) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    const auto slot = static_cast<std::size_t>(field);
    // Null is stored as an empty text. The text is assigned before its bit changes: if the
    // assignment throws, the old text and its old bit are both still in place.
    texts_[slot] = value ? value : L"";
    const std::uint32_t bit = std::uint32_t{1} << slot;
    // For Department, slot 3, the bit is 8: a mask of 1 becomes 9 when a text is set, and returns
    // to 1 when it is emptied.
    filledTexts_ = texts_[slot].empty() ? filledTexts_ & ~bit : filledTexts_ | bit;
    return S_OK;
  });
}

// The new object is handed out only once it is completely filled; after a failure the caller's
// pointer is unchanged and the partial copy is released with made. CopyTo takes lock_ a second
// time on this thread.
HRESULT CClipMedicalInfo::Clone(IYolClipMedicalInfo** copy) noexcept {
  if (!copy) return E_POINTER;
  CAutoLock hold(&lock_);
  platform::ComPtr<IYolClipMedicalInfo> made;
  HRESULT hr = CreateClipMedicalInfo(made.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = CopyTo(made.Get());
  if (SUCCEEDED(hr)) *copy = made.Detach();
  return hr;
}

// The lock is held across the whole copy, so the destination receives one
// consistent state of this object.
HRESULT CClipMedicalInfo::CopyTo(IYolClipMedicalInfo* destination) noexcept try {
  if (!destination) return E_POINTER;
  CAutoLock hold(&lock_);
  const auto copyTexts = [&](const auto& texts) {
    for (const auto& [get, set] : texts) {
      // The getter locks this object again, inside the hold above. Empty texts are sent as well,
      // so they replace what the destination had. The first setter that fails ends the copy, and
      // the values sent before it stay in the destination.
      const HRESULT hr = (destination->*set)((this->*get)());
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  };
  HRESULT hr = destination->SetRecID(GetRecID());
  if (SUCCEEDED(hr)) hr = copyTexts(kNameTexts);
  if (SUCCEEDED(hr)) hr = destination->SetSex(sex_);
  if (SUCCEEDED(hr)) hr = copyTexts(kOperationTexts);
  // An unset date is not sent, as the setter has no value that means "none".
  if (SUCCEEDED(hr) && dateOfBirth_) hr = destination->SetDateOfBirth(&*dateOfBirth_);
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}
