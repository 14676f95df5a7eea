#pragma once
// The lists a connection hands out of its preset catalogue: presets, post
// actions and preset groups. Each is made once, when first asked for, and
// then keeps what the database held then. They have no reference count of
// their own:
// AddRef and Release are their owner's (the connection), which destroys
// them.

#include <utility>
#include <vector>

#include "TeskDBConnector.h"
#include "platform/com/ComPtr.h"

template <typename List, typename Item>
class CatalogEnumerator final : public List {
 public:
  explicit CatalogEnumerator(IUnknown* owner, std::vector<platform::ComPtr<Item>> items = {})
      : owner_(owner), items_(std::move(items)) {}
  virtual ~CatalogEnumerator() = default;
  CatalogEnumerator(const CatalogEnumerator&) = delete;
  CatalogEnumerator& operator=(const CatalogEnumerator&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    if (!out) return E_POINTER;
    if (iid != IID_IUnknown && iid != platform::IidOf<List>()) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<List*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() noexcept override { return owner_->AddRef(); }
  ULONG Release() noexcept override { return owner_->Release(); }

  INT GetCount() noexcept override { return static_cast<INT>(items_.size()); }
  HRESULT Get(INT index, Item** item) noexcept override {
    if (!item || index < 0 || static_cast<std::size_t>(index) >= items_.size()) return E_INVALIDARG;
    items_[static_cast<std::size_t>(index)].CopyTo(item);
    return S_OK;
  }

 private:
  IUnknown* owner_;
  std::vector<platform::ComPtr<Item>> items_;
};

using CDBEncoderSettingEnumerator = CatalogEnumerator<ITeskDBEncoderSettingEnumerator, ITeskDBEncoderSetting>;
using CDBPostActionSettingEnumerator = CatalogEnumerator<ITeskDBPostActionSettingEnumerator, ITeskDBPostActionSetting>;
using CDBEncoderGroupSettingEnumerator =
    CatalogEnumerator<ITeskDBEncoderGroupSettingEnumerator, ITeskDBEncoderGroupSetting>;
