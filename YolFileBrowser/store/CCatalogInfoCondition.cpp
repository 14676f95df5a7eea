/*
 * Keeps a preset's finder conditions in the order they were added, sharing ownership of each with
 * whoever else holds it.
 */
#include "YolFileBrowser/store/CCatalogInfoCondition.h"

#include "platform/com/Boundary.h"

HRESULT CreateCatalogInfoCondition(IYolCatalogInfoCondition** out) {
  return platform::CreateComObject<CCatalogInfoCondition>(out, platform::NoInit{});
}

HRESULT CCatalogInfoCondition::QueryInterface(REFIID iid, void** out) noexcept {
  const HRESULT hr = ComObject::QueryInterface(iid, out);
  if (hr == E_NOINTERFACE) *out = nullptr;
  return hr;
}

IYolCatalogInfoCondition::FINDER_CONDITION_INFO* CCatalogInfoCondition::GetCondition(ULONG index) noexcept {
  // The raw pointer carries no ownership: it stays valid only while this list or another
  // shared_ptr holds the condition. An index past the end gives null.
  return index < conditions_.size() ? conditions_[index].get() : nullptr;
}

HRESULT CCatalogInfoCondition::ClearCondition() noexcept {
  conditions_.clear();
  return S_OK;
}

HRESULT CCatalogInfoCondition::AddCondition(std::shared_ptr<FINDER_CONDITION_INFO> condition) noexcept {
  if (!condition) return E_POINTER;
  // Growing the vector may throw, which must not leave a noexcept method.
  return platform::GuardResult([&] {
    conditions_.push_back(std::move(condition));
    return S_OK;
  });
}
