/*
 * Holds one preset in memory and builds smart presets from it. Creation goes through
 * CreateCatalogInfo, which also gives the record its condition list, a separate object that
 * QueryInterface hands out. The record's name, GUID and manager are written into a search-folder
 * setting when it is attached. A smart preset is a new record with the same GUID and manager, and
 * with its own copy of that setting.
 */
#include "YolFileBrowser/store/CCatalogInfo.h"

#include "YolFileBrowser/store/CCatalogInfoCondition.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolFileBrowser/store/RandomGuid.h"
#include "common/time/LocalTimeNow.h"
#include "platform/com/Boundary.h"

HRESULT CreateCatalogInfo(IYolCatalogInfo** out, LPCWSTR name, INT kind, const SYSTEMTIME* date,
                          IYolCatalogInfoManager* owner) {
  // Checked before construction, because the constructor builds a std::wstring from name, which
  // must not be null.
  if (!name) return E_POINTER;
  return platform::CreateComObject<CCatalogInfo>(
      out, [](CCatalogInfo& info) { return info.CreateConditionList(); }, name, kind, date, owner);
}

CCatalogInfo::CCatalogInfo(LPCWSTR name, INT kind, const SYSTEMTIME* date, IYolCatalogInfoManager* owner)
    : owner_(owner), kind_(kind), name_(name), guid_(NewRandomGuid()) {
  if (date) createDate_ = *date;
}

HRESULT CCatalogInfo::CreateConditionList() { return CreateCatalogInfoCondition(conditions_.ReleaseAndGetAddressOf()); }

HRESULT CCatalogInfo::QueryInterface(REFIID iid, void** out) noexcept {
  if (!out) return E_POINTER;
  // The conditions live in an object of their own, so this request is passed on to it.
  // CreateConditionList has to have succeeded before this line can run.
  if (iid == IID_IYolCatalogInfoCondition) return conditions_->QueryInterface(iid, out);
  const HRESULT hr = ComObject::QueryInterface(iid, out);
  if (hr == E_NOINTERFACE) *out = nullptr;
  return hr;
}

HRESULT CCatalogInfo::SetEnabled(INT enabled) noexcept {
  enabled_ = enabled;
  return S_OK;
}

HRESULT CCatalogInfo::SetParseDone(INT parseDone) noexcept {
  parseDone_ = parseDone;
  return S_OK;
}

HRESULT CCatalogInfo::GetCatalogInfoManager(IYolCatalogInfoManager** manager) noexcept {
  if (!manager) return E_POINTER;
  if (!owner_) return E_FAIL;
  // The record holds no reference to its manager, so one is added for the caller, who has to
  // release it.
  owner_->AddRef();
  *manager = owner_;
  return S_OK;
}

HRESULT CCatalogInfo::SetCatalogType(INT kind) noexcept {
  kind_ = kind;
  return S_OK;
}

HRESULT CCatalogInfo::SetCatalogName(LPCWSTR name) noexcept {
  if (!name) return E_POINTER;
  // Assigning the string may allocate and throw, and an exception leaving a noexcept method would
  // end the process.
  return platform::GuardResult([&] {
    name_ = name;
    return S_OK;
  });
}

HRESULT CCatalogInfo::SetCatalogGuid(const GUID* guid) noexcept {
  if (!guid) return E_POINTER;
  guid_ = *guid;
  return S_OK;
}

HRESULT CCatalogInfo::SetWatchFolderSetting(IYolWatchFolderSetting* setting) noexcept {
  if (!setting) return E_POINTER;
  // The setting is stamped before it is kept, so on a failure the record still holds its previous
  // setting. The stamps are values of this moment: SetCatalogName and SetCatalogGuid do not touch
  // an attached setting later.
  HRESULT hr = setting->SetCatalogName(name_.c_str());
  if (SUCCEEDED(hr)) hr = setting->SetCatalogGuid(&guid_);
  if (SUCCEEDED(hr)) hr = setting->SetCatalogInfoManager(owner_);
  if (FAILED(hr)) return hr;
  if (setting_.Get() != setting) setting_ = platform::ComPtr<IYolWatchFolderSetting>(setting);
  return S_OK;
}

HRESULT CCatalogInfo::GetWatchFolderSetting(IYolWatchFolderSetting** setting) noexcept {
  if (!setting) return E_POINTER;
  if (!setting_) return E_FAIL;
  setting_.CopyTo(setting);
  return S_OK;
}

HRESULT CCatalogInfo::CreateSmartCatalogInfo(LPCWSTR name, IYolCatalogInfo** smart) noexcept try {
  if (!smart) return E_POINTER;
  // Both flags are cleared and only the smart one is set again, so a favourite yields a smart
  // preset that is not a favourite; the other bits of the kind carry over.
  const INT kind = (kind_ & ~(kCatalogFavoriteFlag | kCatalogSmartFlag)) | kCatalogSmartFlag;
  const SYSTEMTIME now = LocalTimeNow();
  platform::ComPtr<IYolCatalogInfo> created;
  HRESULT hr = CreateCatalogInfo(created.ReleaseAndGetAddressOf(), name, kind, &now, owner_);
  if (FAILED(hr)) return hr;
  // The new record starts with a random GUID. The base's GUID has to replace it before the setting
  // is attached below, since attaching writes the record's current GUID into the setting.
  if (FAILED(hr = created->SetCatalogGuid(&guid_))) return hr;
  created->SetEnabled(enabled_);
  created->SetParseDone(parseDone_);
  if (setting_) {
    // The base preset's setting may be read by importer and watcher threads
    // at this moment; the smart preset is stamped on a copy of its own.
    platform::ComPtr<IYolWatchFolderSetting> copy;
    hr = CopyWatchFolderSetting(setting_.Get(), copy.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = created->SetWatchFolderSetting(copy.Get());
    if (FAILED(hr)) return hr;
  }
  // The caller's pointer is written only here, when all steps have succeeded; on an earlier return
  // the ComPtr releases the unfinished record. Conditions and the extra value are not carried
  // over.
  created.CopyTo(smart);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CCatalogInfo::GetCreateDate(SYSTEMTIME* date) noexcept {
  if (!date) return E_POINTER;
  // A record created with a null date has none, and no method sets one later.
  if (!createDate_) return E_FAIL;
  *date = *createDate_;
  return S_OK;
}

HRESULT CCatalogInfo::SetExtraValue(INT value) noexcept {
  extraValue_ = value;
  return S_OK;
}
