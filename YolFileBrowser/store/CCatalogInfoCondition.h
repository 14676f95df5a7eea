#pragma once
// The saved finder conditions of a preset behind IYolCatalogInfoCondition,
// made by CreateCatalogInfoCondition.

#include <memory>
#include <vector>

#include "YolCatalogInfo.h"
#include "platform/com/ComObject.h"

// An empty list; out is written only on success.
[[nodiscard]] HRESULT CreateCatalogInfoCondition(IYolCatalogInfoCondition** out);

class CCatalogInfoCondition final : public platform::ComObject<IYolCatalogInfoCondition> {
 public:
  CCatalogInfoCondition() = default;

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  ULONG GetConditionCount() noexcept override { return static_cast<ULONG>(conditions_.size()); }
  FINDER_CONDITION_INFO* GetCondition(ULONG index) noexcept override;
  HRESULT ClearCondition() noexcept override;
  HRESULT AddCondition(std::shared_ptr<FINDER_CONDITION_INFO> condition) noexcept override;

 private:
  std::vector<std::shared_ptr<FINDER_CONDITION_INFO>> conditions_;
};
