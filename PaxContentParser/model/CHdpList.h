#pragma once

#include <algorithm>
#include <vector>

#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

// An ordered list of model objects, one reference per entry. Entries are
// compared as pointers; one object may stand in a list twice.
template <typename Interface>
class CHdpList {
 public:
  LONG Count() const noexcept { return static_cast<LONG>(items_.size()); }

  [[nodiscard]] HRESULT Get(LONG index, Interface** out) const noexcept {
    if (static_cast<ULONG>(index) >= items_.size()) return E_INVALIDARG;
    if (!out) return E_POINTER;
    items_[static_cast<ULONG>(index)].CopyTo(out);
    return S_OK;
  }

  // A null entry would crash every reader of the list later, so it is
  // refused. A list that cannot grow stays as it was (E_OUTOFMEMORY).
  [[nodiscard]] HRESULT Add(Interface* item) noexcept {
    if (!item) return E_POINTER;
    return platform::GuardResult([&] {
      items_.emplace_back(item);
      return S_OK;
    });
  }

  [[nodiscard]] HRESULT Remove(Interface* item) noexcept {
    const auto entry =
        std::find_if(items_.begin(), items_.end(), [item](const auto& held) { return held.Get() == item; });
    if (entry == items_.end()) return S_FALSE;
    items_.erase(entry);
    return S_OK;
  }

  void Clear() noexcept { items_.clear(); }

  const std::vector<platform::ComPtr<Interface>>& Items() const noexcept { return items_; }

 private:
  std::vector<platform::ComPtr<Interface>> items_;
};
