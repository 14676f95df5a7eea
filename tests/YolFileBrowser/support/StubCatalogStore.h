/*
 * Serves preset lookups from public members that a test fills directly, with no file or parsing
 * behind them. Lookups by name and by index hand out references to presets that the store goes on
 * holding. The clip cache is a separate object reached through QueryInterface, so setting or
 * clearing that member changes which interfaces the store offers. Nothing here is locked, so a
 * test fills the members before another thread uses the store.
 */
#pragma once
// A preset store for tests: answers every operation with nothing, and what
// a test sets: its class id, thumbnail folder, presets by name, user
// presets and clip cache. Only its reference count is counted on.

#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "YolCatalogInfo.h"
#include "YolCatalogInfoManager.h"
#include "YolClipCacheControl.h"
#include "platform/com/ComObject.h"

class StubCatalogStore final
    : public platform::ComObject<IYolCatalogInfoManager, IYolCatalogInfoManager2, IYolSaveStillSetting> {
 public:
  static platform::ComPtr<StubCatalogStore> Create() {
    return platform::ComPtr<StubCatalogStore>(new StubCatalogStore());
  }

  GUID clsid = CLSID_YolLocalCatalogInfoManager;
  std::wstring thumbnailFolder;
  std::map<std::wstring, platform::ComPtr<IYolCatalogInfo>> presets;
  std::vector<platform::ComPtr<IYolCatalogInfo>> userPresets;
  platform::ComPtr<IYolClipCacheControl> clipCache;

  // Release returns the count left after its decrement, so the pair reads the count without
  // changing it: with one holder it goes to 2 and back, and 1 is returned.
  ULONG References() {
    AddRef();
    return Release();
  }

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    // The cache answers with its own identity. Clearing the result first leaves null beside
    // E_NOINTERFACE when no cache is set.
    if (iid == IID_IYolClipCacheControl) {
      *out = nullptr;
      return clipCache ? clipCache->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    return ComObject::QueryInterface(iid, out);
  }

  HRESULT GetCatalogInfoManagerClsId(GUID* out) noexcept override {
    *out = clsid;
    return S_OK;
  }
  INT IsOpen() noexcept override { return 1; }
  void CloseIfFileMissing() noexcept override {}
  INT GetImageIndex(INT) noexcept override { return 0; }
  HRESULT IsCatalogNameExistsIgnoreCase(LPCWSTR, BOOL*) noexcept override { return E_NOTIMPL; }
  HRESULT GetCatalogInfo(LPCWSTR name, IYolCatalogInfo** preset) noexcept override {
    // A null name is looked up as an empty one, because a std::wstring cannot be built from null.
    // The match is exact, case included.
    const auto found = presets.find(name ? name : L"");
    if (found == presets.end()) return E_FAIL;
    found->second.CopyTo(preset);
    return S_OK;
  }
  HRESULT GetLibraryCatalogInfo(IYolCatalogInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetFavoritesCatalogInfo(IYolCatalogInfo**) noexcept override { return E_NOTIMPL; }
  ULONG GetUserCatalogInfoCount() noexcept override { return static_cast<ULONG>(userPresets.size()); }
  HRESULT GetUserCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept override {
    if (index >= userPresets.size()) return E_INVALIDARG;
    userPresets[index].CopyTo(preset);
    return S_OK;
  }
  ULONG GetRemovableCatalogInfoCount() noexcept override { return 0; }
  HRESULT GetRemovableCatalogInfo(ULONG, IYolCatalogInfo**) noexcept override { return E_NOTIMPL; }
  ULONG GetSmartCatalogInfoCount() noexcept override { return 0; }
  HRESULT GetSmartCatalogInfo(ULONG, IYolCatalogInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT SortUserCatalogInfo(ULONG, const LPCWSTR*) noexcept override { return E_NOTIMPL; }
  HRESULT AddCatalogInfo(IYolCatalogInfo*) noexcept override { return E_NOTIMPL; }
  HRESULT UpdateCatalogInfo(LPCWSTR, IYolCatalogInfo*) noexcept override { return E_NOTIMPL; }
  HRESULT DeleteCatalogInfo(LPCWSTR) noexcept override { return E_NOTIMPL; }
  HRESULT ResetParseStatus() noexcept override { return E_NOTIMPL; }
  HRESULT GetSaveStillSetting(IYolSaveStillSetting**) noexcept override { return E_NOTIMPL; }

  LPCWSTR GetLibraryName() noexcept override { return L"Library"; }
  LPCWSTR GetFavoritesName() noexcept override { return L"Favorites"; }

  HRESULT GetStillFolder(LPWSTR, ULONG*) noexcept override { return E_NOTIMPL; }
  HRESULT GetThumbnailFolder(LPWSTR buffer, ULONG* length) noexcept override {
    // The length counts characters and must leave room for the terminator: a folder of 10
    // characters fails with 10 and succeeds with 11. A failure leaves the length as it was, so the
    // caller does not learn the size needed.
    if (thumbnailFolder.empty() || *length <= thumbnailFolder.size()) return E_FAIL;
    std::wcscpy(buffer, thumbnailFolder.c_str());
    *length = static_cast<ULONG>(thumbnailFolder.size() + 1);
    return S_OK;
  }

 private:
  StubCatalogStore() = default;
};
