/*
 * Holds the values of a search-folder setting and makes or copies such objects. The text and GUID
 * setters share two helpers: SetText takes null as the empty text, SetGuid refuses it. The text
 * getters hand out pointers into the object, which setting that value again may invalidate.
 */
#include "YolFileBrowser/store/CWatchFolderSetting.h"

#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

HRESULT CreateWatchFolderSetting(IYolWatchFolderSetting** out) {
  return platform::CreateComObject<CWatchFolderSetting>(out, platform::NoInit{});
}

HRESULT CopyWatchFolderSetting(IYolWatchFolderSetting* source, IYolWatchFolderSetting** out) {
  if (!source || !out) return E_POINTER;
  platform::ComPtr<IYolWatchFolderSetting> copy;
  HRESULT hr = CreateWatchFolderSetting(copy.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  LPCWSTR user = nullptr;
  LPCWSTR password = nullptr;
  // A braced list is evaluated from left to right, so the user name and password are fetched
  // before the line that sets them. Later steps run even after a failure; the first failure is
  // returned and the unfinished copy is released.
  const HRESULT steps[] = {
      copy->SetCatalogName(source->GetCatalogName()),
      copy->SetCatalogGuid(source->GetCatalogGuid()),
      copy->SetCatalogInfoManager(source->GetCatalogInfoManager()),
      copy->SetImporterName(source->GetImporterName()),
      copy->SetImporterGuid(source->GetImporterGuid()),
      copy->SetFolderPath(source->GetFolderPath()),
      source->GetUserNamePassword(&user, &password),
      copy->SetUserNamePassword(user, password),
      copy->SetSearchSubFolder(source->GetSearchSubFolder()),
      copy->SetUserEncryptionPassword(source->GetUserEncryptionPassword()),
      copy->SetAnalysisPluginName(source->GetAnalysisPluginName()),
  };
  for (const HRESULT step : steps)
    if (FAILED(step)) return step;
  copy.CopyTo(out);
  return S_OK;
}

HRESULT CWatchFolderSetting::QueryInterface(REFIID iid, void** out) noexcept {
  const HRESULT hr = ComObject::QueryInterface(iid, out);
  // A caller that ignores the refusal finds null here, not a stale pointer.
  if (hr == E_NOINTERFACE) *out = nullptr;
  return hr;
}

HRESULT CWatchFolderSetting::SetCatalogInfoManager(IYolCatalogInfoManager* manager) noexcept {
  // The pointer is kept without a reference of its own, so the manager must outlive its use
  // through this setting.
  catalogInfoManager_ = manager;
  return S_OK;
}

HRESULT CWatchFolderSetting::SetUserNamePassword(LPCWSTR user, LPCWSTR password) noexcept {
  return platform::GuardResult([&] {
    // Both texts are allocated before userName_ changes, so running out of memory cannot leave a
    // new name beside the old password.
    std::wstring newUser = user ? user : L"";
    password_ = password ? password : L"";
    userName_ = std::move(newUser);
    return S_OK;
  });
}

HRESULT CWatchFolderSetting::GetUserNamePassword(LPCWSTR* user, LPCWSTR* password) noexcept {
  if (!user || !password) return E_POINTER;
  *user = userName_.c_str();
  *password = password_.c_str();
  return S_OK;
}

HRESULT CWatchFolderSetting::SetSearchSubFolder(INT search) noexcept {
  searchSubFolder_ = search;
  return S_OK;
}

HRESULT CWatchFolderSetting::SetText(std::wstring& field, LPCWSTR text) noexcept {
  return platform::GuardResult([&] {
    field = text ? text : L"";
    return S_OK;
  });
}

HRESULT CWatchFolderSetting::SetGuid(GUID& field, const GUID* guid) noexcept {
  if (!guid) return E_POINTER;
  field = *guid;
  return S_OK;
}
