#include "PaxContentParser/model/CCommonRemark.h"

#include <algorithm>

#include "platform/com/Boundary.h"

namespace {

// A std::wstring cannot be built from a null pointer, so null becomes an empty text here.
std::wstring TextOrEmpty(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

}  // namespace

HRESULT CCommonRemark::Create(IHdpCommonRemark** out) noexcept {
  return platform::CreateComObject<CCommonRemark>(out, platform::NoInit{});
}

bool CCommonRemark::IsPosition(LONG position) const noexcept { return static_cast<ULONG>(position) < remarks_.size(); }

LONG CCommonRemark::GetRemarkCount() noexcept { return static_cast<LONG>(remarks_.size()); }

HRESULT CCommonRemark::GetRemark(LONG position, LONG* index, LPCWSTR* name, LPCWSTR* value) noexcept {
  if (!IsPosition(position)) return E_INVALIDARG;
  const REMARK_INFO& remark = *remarks_[static_cast<ULONG>(position)];
  if (index) *index = remark.index;
  if (name) *name = remark.name.c_str();
  if (value) *value = remark.value.c_str();
  return S_OK;
}

HRESULT CCommonRemark::AddRemark(LONG index, LPCWSTR name, LPCWSTR value) noexcept {
  return platform::GuardResult([&] {
    remarks_.push_back(std::make_unique<REMARK_INFO>(REMARK_INFO{index, TextOrEmpty(name), TextOrEmpty(value)}));
    return S_OK;
  });
}

HRESULT CCommonRemark::SetRemark(LONG position, LONG index, LPCWSTR name, LPCWSTR value) noexcept {
  if (!IsPosition(position)) return E_INVALIDARG;
  if (!value) return RemoveRemark(position);
  return platform::GuardResult([&] {
    *remarks_[static_cast<ULONG>(position)] = REMARK_INFO{index, TextOrEmpty(name), value};
    return S_OK;
  });
}

HRESULT CCommonRemark::UpdateRemarkByIndex(LONG index, LPCWSTR name, LPCWSTR value) noexcept {
  if (!value) return RemoveRemarkByIndex(index);
  return platform::GuardResult([&] {
    std::vector<REMARK_INFO*> matches;
    for (const auto& remark : remarks_)
      if (remark->index == index) matches.push_back(remark.get());
    if (matches.empty()) return S_FALSE;
    // Every text is copied before the first change: the texts may point
    // into a record that changes, and a copy that cannot be made must leave
    // every record as it was.
    std::vector<REMARK_INFO> updates(matches.size(), REMARK_INFO{index, TextOrEmpty(name), value});
    for (std::size_t k = 0; k < matches.size(); ++k) std::swap(*matches[k], updates[k]);
    return S_OK;
  });
}

HRESULT CCommonRemark::RemoveRemark(LONG position) noexcept try {
  if (!IsPosition(position)) return E_INVALIDARG;
  remarks_.erase(remarks_.begin() + position);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CCommonRemark::RemoveRemarkByIndex(LONG index) noexcept try {
  const auto removed = std::erase_if(remarks_, [index](const auto& remark) { return remark->index == index; });
  return removed ? S_OK : S_FALSE;
} catch (...) {
  return platform::ResultOfCurrentException();
}
